/*
 * Pins the text that is sent to a model: cleaning and cutting context, wording and joining the
 * parts of the system message, choosing which messages go along, and outlining the vault. The
 * functions tested take plain values and return text or lists, so no server or store is needed.
 * Most checks compare whole strings, because the exact wording and blank lines are part of the
 * contract. Limits are tried at, below and above their edge.
 */
#include "ai/engine/ChatPromptAssembly.h"

#include "ChatTestRecords.h"
#include "QStringPrinter.h"
#include "vault/VaultFile.h"

#include <gtest/gtest.h>

using namespace ChatPromptAssembly;

// Spaces and tabs are trimmed at both ends of inner lines, and only then are runs of blank lines
// reduced to one; a line of spaces therefore counts as blank. White space at the very start goes,
// but a final newline stays. A limit equal to the length cuts nothing and leaves isTruncated
// false.
TEST(ChatPromptAssemblyTest, PrepareContextTextCleansUpAndLimits)
{
    struct Case
    {
        QString input;
        std::optional<int> limit;
        QString expected;
        bool truncated;
    };
    // Two code units forming one character. Three of them with limit 2 must keep two whole
    // characters, 4 units; a cut by units would give just one.
    const QString e = QStringLiteral("e\u0301"); // one character, two units
    const Case cases[] = {
        {QStringLiteral("a\n\n\n\n  b"), std::nullopt, QStringLiteral("a\n\nb"), false},
        {QStringLiteral("a  \t\n\tb  "), std::nullopt, QStringLiteral("a\nb"), false},
        {QStringLiteral("a\r\nb"), std::nullopt, QStringLiteral("a\n\nb"), false},           // CR LF: a blank line
        {QStringLiteral("a\u2028b\u2029c\vd"), std::nullopt, QStringLiteral("a\nb\nc\nd"), false},
        {QStringLiteral("a\n   \n \n\nb"), std::nullopt, QStringLiteral("a\n\nb"), false}, // blank after trimming
        {QStringLiteral("  keep\n"), std::nullopt, QStringLiteral("keep\n"), false},
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd"), true},
        {QStringLiteral("abcd"), 4, QStringLiteral("abcd"), false},
        {e + e + e, 2, e + e, true}, // counted in characters, not code units
        {QString(), 10, QString(), false},
    };
    for (const Case &c : cases) {
        const PreparedContext prepared = prepareContextText(c.input, c.limit);
        EXPECT_EQ(prepared.text, c.expected) << c.input.toStdString();
        EXPECT_EQ(prepared.isTruncated, c.truncated) << c.input.toStdString();
    }
    const PreparedContext long4000 = prepareContextText(QString(4000, QLatin1Char('x')), 3000);
    EXPECT_EQ(long4000.text.size(), 3000);
    EXPECT_TRUE(long4000.isTruncated);
}

// Parts are joined by a rule with blank lines around it. The passages part already ends in a blank
// line of its own, hence the extra newlines before the last rule. The label "Selection" appears in
// lower case, and the notes are trimmed.
TEST(ChatPromptAssemblyTest, SystemMessageGoldenText)
{
    QStringList parts;
    parts.append(documentContextPart(QStringLiteral("Selection"), QStringLiteral("picked text")));
    parts.append(attachedFilePart(QStringLiteral("data.csv"), QStringLiteral("a,b")));
    parts.append(*notesPart(QStringLiteral("  \n be brief \n")));
    parts.append(*relevantPassagesPart({{QStringLiteral("notes/x.md"), QStringLiteral("passage")}}, 5000));
    parts.append(*previewThemePart(QStringLiteral("dark background")));
    const QString expected = QStringLiteral(
        "Context from current document (selection):\n\npicked text"
        "\n\n---\n\n"
        "Attached file \"data.csv\":\n\na,b"
        "\n\n---\n\n"
        "Additional notes:\n\nbe brief"
        "\n\n---\n\n"
        "## Relevant from your vault\n\n_When referring to these files in your response, use the "
        "`[[path/to/file.md]]` wikilink format so the reader can click to open them._\n\n"
        "### [[notes/x.md]]\n\npassage\n\n"
        "\n\n---\n\n"
        "Current preview theme: dark background. Use contrasting colors \u2014 bright/light colors on dark "
        "backgrounds, dark colors on light backgrounds. Do not add theme config blocks to mermaid diagrams "
        "\u2014 the app handles mermaid theming automatically.");
    EXPECT_EQ(joinParts(parts), expected);

    // Parts with nothing to say return no value, not an empty string, so a caller can leave them
    // out and no stray rule appears in the message.
    EXPECT_FALSE(notesPart(QStringLiteral(" \n\t ")));
    EXPECT_FALSE(previewThemePart(QString()));
    EXPECT_FALSE(relevantPassagesPart({}, 5000));
    // The budget is 5000 unless the base URL or the model name contains "apple" in any case, which
    // lowers it to 3000. Either one is enough, as the last two lines show.
    EXPECT_EQ(vaultCharacterBudget(QStringLiteral("http://127.0.0.1:1234/v1"), QStringLiteral("llama")), 5000);
    EXPECT_EQ(vaultCharacterBudget(QStringLiteral("http://Apple.local/v1"), QString()), 3000);
    EXPECT_EQ(vaultCharacterBudget(QString(), QStringLiteral("Apple-On-Device")), 3000);
}

// A whole passage costs its header, its text and the two newlines after it: 30 + 1400 + 2 = 1432,
// and 3000 - 2 * 1432 = 136. A passage to be cut gives up 30 for the header and 30 more held back:
// 968 - 60 = 908. The introduction is not charged to the budget.
TEST(ChatPromptAssemblyTest, PassageBudgetExamples)
{
    static const QString intro = QStringLiteral(
        "## Relevant from your vault\n\n_When referring to these files in your response, use the "
        "`[[path/to/file.md]]` wikilink format so the reader can click to open them._\n\n");
    static const QString marker = QStringLiteral("\n\n_[chunk truncated to fit context budget]_");
    // "### [[" + path + "]]\n\n" is 30 characters with a 20-character path.
    const QString path = QStringLiteral("folder/abcdefghij.md");
    const auto header = [&] { return QStringLiteral("### [[") + path + QStringLiteral("]]\n\n"); };
    // The numbers in the cases below hold only for a header of 30 characters, so a changed path or
    // header must stop the test here.
    ASSERT_EQ(header().size(), 30);

    // 1400-character passages: two whole ones, 136 left, the loop stops.
    const QList<VaultPassage> short3(3, VaultPassage{path, QString(1400, QLatin1Char('s'))});
    EXPECT_EQ(*relevantPassagesPart(short3, 3000),
              intro + header() + short3[0].text + "\n\n" + header() + short3[1].text + "\n\n");

    // 2000-character passages: one whole (968 left), the second cut to 908
    // characters and marked, then the budget is spent.
    const QList<VaultPassage> long3(3, VaultPassage{path, QString(2000, QLatin1Char('l'))});
    EXPECT_EQ(*relevantPassagesPart(long3, 3000), intro + header() + long3[0].text + "\n\n" + header()
                                                      + QString(908, QLatin1Char('l')) + marker + "\n\n");

    // A budget below the header and 30 leaves the marker alone.
    EXPECT_EQ(*relevantPassagesPart({{path, QString(30, QLatin1Char('b'))}}, 50), intro + header() + marker + "\n\n");
}

TEST(ChatPromptAssemblyTest, RequestMessagesTable)
{
    // Each message holds its own index as text, so the first content tells where the window began.
    // Roles cycle through system, user and assistant. The optional empty answer at the end stands
    // for a reply that has not started and must not be sent.
    const auto history = [](int count, bool trailingEmptyAnswer) {
        QList<ChatMessage> messages;
        for (int i = 0; i < count; ++i)
            messages.append(chatMessage(i % 3 == 0 ? ChatRole::System : i % 3 == 1 ? ChatRole::User : ChatRole::Assistant,
                                        QString::number(i)));
        if (trailingEmptyAnswer)
            messages.append(chatMessage(ChatRole::Assistant, QString()));
        return messages;
    };
    struct Case
    {
        int count;
        bool trailing;
        int limit;
        QString first;
        qsizetype size;
    };
    // The empty answer is dropped before the limit is applied: of 60 messages the last 50 start at
    // 60 - 50 = 10, and of 10 with limit 4 they start at 6. The last row has only the empty
    // answer, so nothing is left to send.
    const Case cases[] = {
        {60, true, 50, QStringLiteral("10"), 50},
        {60, true, 0, QStringLiteral("10"), 50},  // below 1: 50
        {10, true, 4, QStringLiteral("6"), 4},    // may start with a system message
        {8, true, 4, QStringLiteral("4"), 4},     // ... or an assistant one
        {3, false, 50, QStringLiteral("0"), 3},
        {0, true, 50, QString(), 0},
    };
    for (const Case &c : cases) {
        const QList<ChatMessage> sent = requestMessages(history(c.count, c.trailing), c.limit);
        ASSERT_EQ(sent.size(), c.size) << c.count << " " << c.limit;
        // first() and last() need a list that is not empty, which the last case does not give.
        if (c.size > 0) {
            EXPECT_EQ(sent.first().content, c.first);
            EXPECT_FALSE(sent.last().content.isEmpty());
        }
    }
}

TEST(ChatPromptAssemblyTest, VaultStructureOutlineTable)
{
    // The extension is the text after the last dot, so "old.md.bak" has "bak" and is left out.
    // Only "md" and "markdown" count as Markdown here; "mdx" does not.
    const auto file = [](const QString &path) {
        VaultFile f;
        f.relativePath = path;
        f.ext = path.section(QLatin1Char('.'), -1);
        return f;
    };
    const QList<VaultFile> mixed = {file(QStringLiteral("b.md")), file(QStringLiteral("a.markdown")),
                                    file(QStringLiteral("Zed.md")), file(QStringLiteral("notes/x.md")),
                                    file(QStringLiteral("n.txt")), file(QStringLiteral("m.mdx")),
                                    file(QStringLiteral("old.md.bak")), file(QStringLiteral("pic.png")),
                                    file(QStringLiteral("\U0001F600.md")), file(QStringLiteral("\uFF21.md"))};
    // Code points: "Z" < "a" < "b" < "n" < U+FF21 < U+1F600 (UTF-16 order would
    // put the surrogate pair of U+1F600 before U+FF21).
    const QStringList sorted = sortedMarkdownPaths(mixed);
    EXPECT_EQ(sorted, (QStringList{QStringLiteral("Zed.md"), QStringLiteral("a.markdown"), QStringLiteral("b.md"),
                                   QStringLiteral("notes/x.md"), QStringLiteral("\uFF21.md"),
                                   QStringLiteral("\U0001F600.md")}));
    // The header states the full count, and the closing line the number left out: 6 - 2 = 4. With
    // limit 0 no path is listed, but both figures remain.
    EXPECT_EQ(vaultStructureOutline(sorted, 2),
              QStringLiteral("Vault structure (6 markdown files):\n- Zed.md\n- a.markdown\n- \u2026 and 4 more files"));
    EXPECT_EQ(vaultStructureOutline(sorted, 0),
              QStringLiteral("Vault structure (6 markdown files):\n- \u2026 and 6 more files"));
    EXPECT_EQ(vaultStructureOutline({QStringLiteral("one.md")}, 50),
              QStringLiteral("Vault structure (1 markdown files):\n- one.md"));
    // No files give an empty text, not a header with a count of 0.
    EXPECT_EQ(vaultStructureOutline({}, 50), QString());
    EXPECT_TRUE(sortedMarkdownPaths({file(QStringLiteral("a.png"))}).isEmpty());
    // Without characters from U+D800 up, composed forms still decide: a
    // decomposed "e\u0301" sorts as the "\u00e9" it composes to, after "z".
    EXPECT_EQ(sortedMarkdownPaths({file(QStringLiteral("\uFF21.md")), file(QStringLiteral("e\u0301t\u00e9.md")),
                                   file(QStringLiteral("z.md")), file(QStringLiteral("\u00e9a.md"))}),
              (QStringList{QStringLiteral("z.md"), QStringLiteral("\u00e9a.md"), QStringLiteral("e\u0301t\u00e9.md"),
                           QStringLiteral("\uFF21.md")}));

    // Tests both sides of the limit of 50. Fifty names give a header and 50 lines, so 50 newlines;
    // the 51st is not listed itself but adds the closing line, so 51.
    QStringList many;
    for (int i = 0; i < 51; ++i)
        many.append(QStringLiteral("n%1.md").arg(i, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(vaultStructureOutline(many.mid(0, 50), 50).count(QLatin1Char('\n')), 50); // header + 50, no last line
    const QString over = vaultStructureOutline(many, 50);
    EXPECT_EQ(over.count(QLatin1Char('\n')), 51);
    EXPECT_TRUE(over.endsWith(QStringLiteral("- \u2026 and 1 more files")));
}
