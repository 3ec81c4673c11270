/*
 * Builds the fixed list of ready-made instructions and joins one of them, or a typed one, with the
 * source text into a message. Each catalogue prompt gets its output rule and closing empty line
 * while the list is built, so composing later is a plain join. The list is built on the first
 * request and then kept, so an action's id stays the same for as long as the program runs.
 */
#include "ai/panel/AIQuickAction.h"

namespace {

QString instruction(const char *line)
{
    // Every answer must be usable in place, so each instruction carries the
    // same output rule.
    static const QString outputRule = QString::fromUtf8(
        "IMPORTANT: Output ONLY the result \u2014 no commentary, no explanations, no code fences. Match the exact "
        "format of the input (Markdown, HTML, plain text, etc). Do not wrap the output in ```markdown``` or any "
        "other block. Return raw content only.");
    // The two closing line feeds leave one empty line, so the source text can be appended with no
    // separator of its own.
    return QString::fromUtf8(line) + QLatin1Char('\n') + outputRule + QStringLiteral("\n\n");
}

// Gives every record a new random id; badge and sub-actions stay unset for the caller to fill in.
AIQuickAction make(const char *icon, const char *title, const char *subtitle, QString prompt, bool appendsAfter)
{
    AIQuickAction action;
    action.id = QUuid::createUuid();
    action.icon = QString::fromUtf8(icon);
    action.title = QString::fromUtf8(title);
    action.subtitle = QString::fromUtf8(subtitle);
    action.prompt = std::move(prompt);
    action.appendsAfter = appendsAfter;
    return action;
}

// Order matters here: Ctrl+1 to Ctrl+3 pick the first three entries by position, so moving an
// entry changes what those keys run.
QList<AIQuickAction> makeCatalogue()
{
    AIQuickAction rewrite = make("arrow.triangle.2.circlepath", "Rewrite Selection",
                                 "Improve clarity and editorial flow",
                                 instruction("Rewrite the following text to improve clarity, flow, and readability. "
                                             "Preserve the original meaning and tone."),
                                 false);
    rewrite.badge = QStringLiteral("POPULAR");

    // The prompt can stay empty because an action with sub-actions is opened by the card's model,
    // not sent.
    AIQuickAction tone = make("textformat.alt", "Change Tone", "Formal, Creative, or Technical", QString(), false);
    tone.subActions = QList<AIQuickAction>{
        make("building.columns", "Formal", "Professional and polished",
             instruction("Rewrite the following text in a formal, professional tone."), false),
        make("paintbrush", "Creative", "Engaging and expressive",
             instruction("Rewrite the following text in a creative, engaging tone."), false),
        make("wrench.and.screwdriver", "Technical", "Precise and detailed",
             instruction("Rewrite the following text in a precise, technical tone."), false),
    };

    return {
        make("doc.text.magnifyingglass", "Summarize Selection", "Extract core themes and actionable points",
             instruction("Summarize the following text concisely, extracting core themes and actionable points."),
             true),
        rewrite,
        make("lightbulb", "Explain Concept", "Deep dive into technical terminology",
             instruction("Explain the concepts in the following text in depth, breaking down any technical "
                         "terminology."),
             true),
        tone,
        make("text.badge.plus", "Continue Writing", "Extend the text naturally",
             instruction("Continue writing from where the following text leaves off. Match the style and tone."),
             true),
        make("checkmark.circle", "Fix Grammar & Spelling", "Correct errors, preserve voice",
             instruction("Fix any grammar, spelling, and punctuation errors in the following text. Preserve the "
                         "original voice and style."),
             false),
    };
}

} // namespace

const QList<AIQuickAction> &AIQuickAction::builtInActions()
{
    // Built once and kept: a rebuilt list would carry new ids, and comparisons with a remembered
    // hovered or opened action would fail.
    static const QList<AIQuickAction> catalogue = makeCatalogue();
    return catalogue;
}

QString composeQuickActionMessage(const AIQuickAction &action, const QString &sourceText)
{
    return action.prompt + sourceText;
}

std::optional<QString> composeCustomInstructionMessage(const QString &typed, const QString &sourceText)
{
    // Trimming only decides whether there is anything to send; the message keeps the typed spaces
    // and line breaks.
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    // No output rule is added here: "Translate" over "Hallo" gives "Translate", an empty line,
    // "Hallo".
    return typed + QStringLiteral("\n\n") + sourceText;
}
