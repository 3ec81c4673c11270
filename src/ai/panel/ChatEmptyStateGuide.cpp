/*
 * Fills the empty chat with a scrolling guide: a header, an embeddings card that can hide, titled
 * sections of tips, and example prompts to click. The local helpers each make one kind of row or
 * box, and the constructor stacks their results from top to bottom in one column. Clicking an
 * example writes it into the chat's input and then emits examplePromptChosen(); it does not send
 * anything here. Apart from the card and the gap below it, the content stays as built.
 */
#include "ai/panel/ChatEmptyStateGuide.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/panel/PanelWidgets.h"
#include "ai/panel/VaultEmbeddingsEmptyCard.h"
#include "platform/CommandShortcuts.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PanelWidgets;

namespace {

// These three are shorthand for style roles: accent, second accent and secondary text. The actual
// hue is whatever StyleKit returns, so the names say nothing binding about the colour on screen.
const QColor &blue() { return StyleKit::styleAccent(); }
const QColor &pink() { return StyleKit::styleAccentSecondary(); }
const QColor &grey() { return StyleKit::styleTextSecondary(); }

// Starts from the platform's fixed-width font, so no font family has to be named or installed.
QFont monoFont(qreal points, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// Word wrap lets the label become narrower than its text and grow in height instead, which keeps
// long sentences from setting the width of the panel.
QLabel *wrappedLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    QLabel *label = plainLabel(text, font, colour, parent);
    label->setWordWrap(true);
    return label;
}

// A titled card of the guide around `content`'s rows.
QWidget *guideSection(const QString &title, const QColor &accent, QLayout *content, QWidget *parent)
{
    // The heading sits outside the card, in a column of its own, so the border surrounds only the
    // rows. The returned widget holds both, and the caller can place it as one piece.
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QFont titleFont = systemFont(10, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    QLabel *heading = plainLabel(title, titleFont, StyleKit::withAlpha(accent, 0.6), section);
    heading->setContentsMargins(2, 0, 0, 0);
    column->addWidget(heading);

    auto *card = new QWidget(section);
    // The style sheet selects by this name. Without the selector, the border and background would
    // also reach the labels inside the card, since style sheets cascade to children.
    card->setObjectName(QStringLiteral("guideCard"));
    // Makes a plain QWidget paint the background and border its style sheet asks for.
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#guideCard { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(css(StyleKit::styleSurfaceHigh(), 0.5), css(accent, 0.08)));
    // Sets the margins and spacing of the outer layout only; the rows nested in it keep the
    // spacing they were given by their own helpers. Callers can therefore pass a bare QVBoxLayout.
    content->setContentsMargins(12, 12, 12, 12);
    content->setSpacing(8);
    // Gives the card ownership of the layout and makes it the parent of the widgets in it. The
    // rows were created as children of the page's content widget, and this is where they move into
    // the card.
    card->setLayout(content);
    column->addWidget(card);
    return section;
}

// Returns a layout without an owner; the caller has to add it to another layout, which takes it
// over. `parent` is only the first home of the labels and the source of the pixel ratio for the
// symbol.
QLayout *guideFeatureRow(const QString &symbol, const QColor &tint, const QString &title, const QString &detail,
                         QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *tile = new QLabel(parent);
    tile->setFixedSize(24, 24);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Icons::pixmap(symbol, 13, tint, parent->devicePixelRatioF()));
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 4px; }").arg(css(tint, 0.10)));
    // Keeps the tile level with the title when the detail below it wraps to several lines.
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(plainLabel(title, systemFont(12, QFont::DemiBold), StyleKit::styleTextPrimary(), parent));
    text->addWidget(wrappedLabel(detail, systemFont(11), grey(), parent));
    row->addLayout(text, 1);
    return row;
}

// Draws a key combination as a small framed key. Text, fill and border use the same colour at
// full, 0.08 and 0.15 opacity, so they stay matched when the style changes.
QLabel *keyCap(const QString &keys, QWidget *parent)
{
    QLabel *cap = plainLabel(keys, monoFont(11, QFont::DemiBold), pink(), parent);
    cap->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 4px;"
                                      " padding: 4px 8px; }")
                           .arg(css(pink()), css(pink(), 0.08), css(pink(), 0.15)));
    return cap;
}

QLayout *shortcutRow(const QString &keys, const QString &title, const QString &detail, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // Centred against the two texts, unlike the tile of a feature row, so the key cap stays in the
    // middle when they wrap.
    row->addWidget(keyCap(keys, parent), 0, Qt::AlignVCenter);
    auto *text = new QVBoxLayout;
    text->setSpacing(1);
    // Wrapped, as its detail: the column may be narrower than its width.
    text->addWidget(wrappedLabel(title, systemFont(12, QFont::DemiBold), StyleKit::styleTextPrimary(), parent));
    text->addWidget(wrappedLabel(detail, systemFont(11), grey(), parent));
    row->addLayout(text, 1);
    return row;
}

QLayout *quickActionStep(const QString &number, const QString &label, QWidget *parent)
{
    auto *step = new QVBoxLayout;
    step->setSpacing(3);
    QLabel *circle = plainLabel(number, monoFont(10, QFont::Bold), blue(), parent);
    // The side of 20 and the radius of 10 below belong together: half the side makes the square a
    // circle, so change both or neither.
    circle->setFixedSize(20, 20);
    circle->setAlignment(Qt::AlignCenter);
    circle->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; }")
                              .arg(css(blue()), css(blue(), 0.10)));
    step->addWidget(circle, 0, Qt::AlignHCenter);
    QLabel *caption = wrappedLabel(label, systemFont(10), grey(), parent);
    caption->setAlignment(Qt::AlignHCenter);
    step->addWidget(caption, 0, Qt::AlignHCenter);
    return step;
}

// Makes the button without connecting it; the constructor adds the click handler.
QPushButton *examplePromptChip(const QString &prompt, QWidget *parent)
{
    auto *chip = new QPushButton(prompt, parent);
    chip->setFont(StyleKit::styleFontSmall());
    chip->setCursor(Qt::PointingHandCursor);
    chip->setAccessibleName(prompt);
    // The focus rule recolours the border that is already there, so a chip reached by keyboard
    // stands out without changing size.
    chip->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3;"
                                       " border-radius: 12px; padding: 4px 12px; }"
                                       " QPushButton:focus { border-color: %4; }")
                            .arg(css(grey()), css(StyleKit::styleAccentContainer(), 0.5), css(pink(), 0.10),
                                 css(blue(), 0.8)));
    // In a column narrower than its text the chip gives up its padding
    // first; it never widens the panel past the column.
    chip->setMinimumWidth(qMin(chip->sizeHint().width(), 160));
    // Maximum makes the size hint the widest the chip gets, while the minimum set above lets it
    // shrink. A hint of 230 gives a range of 160 to 230; a hint of 120 gives 120 for both, so a
    // short chip keeps its width. The hint has to be read after the font and style sheet are set,
    // as both affect it.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

} // namespace

// Each string serves both as the chip's label and as the text put into the input, so a change here
// alters both.
QStringList ChatEmptyStateGuide::examplePrompts()
{
    return {tr("Generate a markdown table"), tr("Write a mermaid diagram for..."), tr("Improve this paragraph")};
}

// The order of the calls below is the order on the page. The chips write to the chat model
// whenever they are clicked, so it has to outlive the guide.
ChatEmptyStateGuide::ChatEmptyStateGuide(AIChatViewModel &chat, VaultEmbeddingsService &embeddings,
                                         VaultManager &vault, QWidget *parent)
    : QScrollArea(parent)
    , m_chat(chat)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 0);
    // With no automatic spacing, the gaps in this column are the ones added by hand. That lets the
    // embeddings card disappear without leaving a trace.
    column->setSpacing(0);

    // Header.
    column->addSpacing(18);
    column->addWidget(gradientSymbolLabel(QStringLiteral("sparkles"), 28, content), 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(plainLabel(tr("AI Workspace"), systemFont(17, QFont::Bold), StyleKit::styleTextPrimary(), content),
                      0, Qt::AlignHCenter);
    column->addSpacing(8);
    QLabel *subtitle = wrappedLabel(tr("Draft, refine and ask, right beside your text."), StyleKit::styleFontSmall(),
                                    grey(), content);
    subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(subtitle);
    column->addSpacing(16);

    // The embeddings card and its space, both only while it shows.
    m_card = new VaultEmbeddingsEmptyCard(embeddings, vault, content);
    column->addWidget(m_card);
    // A widget instead of addSpacing(), because a spacing item cannot be hidden along with the
    // card.
    auto *cardGap = new QWidget(content);
    cardGap->setFixedHeight(12);
    // The first state is read directly, since the connection below is made after the card was
    // constructed and reports only what it emits from then on.
    cardGap->setVisible(m_card->state().visible);
    connect(m_card, &VaultEmbeddingsEmptyCard::shownChanged, cardGap, &QWidget::setVisible);
    column->addWidget(cardGap);

    // Each section leaves 12 pixels below it. The captures are references to locals, which is fine
    // because the lambda is called only inside this constructor.
    auto addSection = [&](const QString &title, const QColor &accent, QLayout *rows) {
        column->addWidget(guideSection(title, accent, rows, content));
        column->addSpacing(12);
    };

    auto *chatInput = new QVBoxLayout;
    chatInput->addLayout(guideFeatureRow(QStringLiteral("doc.viewfinder"), blue(), tr("Add Context"),
                                         tr("No selection \u2192 sends full document. Text selected \u2192 sends only "
                                            "the selection. Click the context badge to edit or add persistent notes."),
                                         content));
    chatInput->addLayout(guideFeatureRow(QStringLiteral("text.cursor"), pink(), tr("Stream to Editor"),
                                         tr("Toggle on to have AI responses type directly into your editor at the "
                                            "cursor position"),
                                         content));
    addSection(tr("CHAT INPUT"), blue(), chatInput);

    auto *panelHeader = new QVBoxLayout;
    panelHeader->addLayout(guideFeatureRow(QStringLiteral("clock.arrow.circlepath"), grey(), tr("Chat History"),
                                           tr("Browse and switch between past conversations"), content));
    panelHeader->addLayout(guideFeatureRow(QStringLiteral("plus.message"), grey(), tr("New Chat"),
                                           tr("Start a fresh conversation"), content));
    panelHeader->addLayout(guideFeatureRow(QStringLiteral("gearshape"), grey(), tr("AI Settings"),
                                           tr("Configure model, endpoint, system prompt, and context limits"), content));
    addSection(tr("PANEL HEADER"), blue(), panelHeader);

    auto *context = new QVBoxLayout;
    context->addLayout(guideFeatureRow(QStringLiteral("doc.text"), StyleKit::withAlpha(blue(), 0.7), tr("Full Document"),
                                       tr("Click the context button with no text selected - your entire document is "
                                          "sent as context"),
                                       content));
    context->addLayout(guideFeatureRow(QStringLiteral("text.badge.checkmark"), pink(), tr("Selection Only"),
                                       tr("Select text first, then click - only the selected text is attached. Also "
                                          "auto-attaches when you send a message with text selected"),
                                       content));
    context->addLayout(guideFeatureRow(QStringLiteral("note.text"), grey(), tr("Persistent Notes"),
                                       tr("Click the context badge to add notes (colors, styles, rules) - notes stay "
                                          "across messages in the same chat"),
                                       content));
    addSection(tr("HOW CONTEXT WORKS"), pink(), context);

    // Fetched once and used for the key cap, the sentence beside it and step 2 of the quick
    // actions, so the three agree.
    const QString quickKey = CommandShortcuts::text(ShortcutCommand::aiQuickActions);
    auto *shortcuts = new QVBoxLayout;
    shortcuts->addLayout(shortcutRow(CommandShortcuts::text(ShortcutCommand::toggleAIPanel), tr("Toggle AI Panel"),
                                     tr("Open or close this workspace from anywhere"), content));
    shortcuts->addLayout(shortcutRow(quickKey, tr("Quick Actions"),
                                     tr("Select text \u2192 press %1 or right-click \u2192 AI Quick Actions").arg(quickKey),
                                     content));
    addSection(tr("SHORTCUTS"), pink(), shortcuts);

    auto *quick = new QVBoxLayout;
    auto *flow = new QHBoxLayout;
    flow->setSpacing(8);
    // This stretch and the one after the loop share the spare width, which centres the steps.
    flow->addStretch(1);
    const std::pair<QString, QString> steps[] = {
        {QStringLiteral("1"), tr("Select text")},
        {QStringLiteral("2"), tr("%1 or \u2726").arg(quickKey)},
        {QStringLiteral("3"), tr("Pick action")},
    };
    // The bound matches the three entries of `steps` and has to change with them. An arrow goes
    // before each step except the first, so three steps get two arrows.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            flow->addWidget(symbolLabel(QStringLiteral("arrow.right"), 9, StyleKit::withAlpha(grey(), 0.4), content),
                            0, Qt::AlignVCenter);
        }
        flow->addLayout(quickActionStep(steps[i].first, steps[i].second, content));
    }
    flow->addStretch(1);
    quick->addLayout(flow);
    QLabel *actions = wrappedLabel(tr("Rewrite \u00b7 Summarize \u00b7 Explain \u00b7 Change Tone \u00b7 Continue "
                                      "\u00b7 Fix Grammar"),
                                   systemFont(10), StyleKit::withAlpha(grey(), 0.5), content);
    actions->setAlignment(Qt::AlignHCenter);
    quick->addWidget(actions);
    addSection(tr("QUICK ACTIONS"), blue(), quick);

    // Examples.
    column->addSpacing(16);
    // The 16 pixels above add to the 12 left by the last section, which sets the examples 28
    // pixels apart from the tips.
    QFont tryFont = systemFont(10, QFont::Medium);
    tryFont.setCapitalization(QFont::AllUppercase);
    tryFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    column->addWidget(plainLabel(tr("Try asking"), tryFont, StyleKit::withAlpha(grey(), 0.5), content), 0,
                      Qt::AlignHCenter);
    column->addSpacing(8);
    for (const QString &prompt : examplePrompts()) {
        QPushButton *chip = examplePromptChip(prompt, content);
        // The prompt is captured by value because the loop's reference is gone by the time of a
        // click. The input is filled before the signal goes out, so a listener already finds the
        // text in place. Passing `this` as context ends the connection when the guide is
        // destroyed.
        connect(chip, &QPushButton::clicked, this, [this, prompt] {
            m_chat.setInputText(prompt);
            Q_EMIT examplePromptChosen();
        });
        // m_chips is empty only on the first pass, so the gap falls between chips: three chips get
        // two gaps of 4 pixels.
        if (!m_chips.isEmpty())
            column->addSpacing(4);
        column->addWidget(chip, 0, Qt::AlignHCenter);
        m_chips << chip;
    }
    column->addSpacing(18);
    // Collects spare height at the bottom, so the guide stays at the top of a tall panel.
    column->addStretch(1);
    setUpScrollingPage(*this, content, false);
}
