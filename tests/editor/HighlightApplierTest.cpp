#include "editor/BlockFormatLayers.h"
#include "editor/HighlightApplier.h"
#include "editor/HighlightingTextView.h"

#include "RepaintProbe.h"

#include <QHash>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace {

using HighlightingPass::Result;
using HighlightingPass::Section;
using HighlightingPass::SectionColours;

// Results as the colouring pass makes them, without a highlighter: the text
// cut after blank lines, each line in one of a few styles chosen by its text
// and a "theme"; a section met again with the same text and theme keeps its
// colours object, as the pass reuses it.
class FakeColouring
{
public:
    std::shared_ptr<const Result> colour(const QString &text, int theme)
    {
        auto result = std::make_shared<Result>();
        result->valid = true;
        result->styles = styles();
        qsizetype start = 0;
        for (const QString &piece : sections(text)) {
            auto &colours = m_known[QString::number(theme) + QLatin1Char('|') + piece];
            if (!colours)
                colours = makeColours(piece, theme);
            result->sections << Section{int(start), colours};
            for (const HighlightingPass::StyledRun &run : colours->runs)
                result->runs << HighlightingPass::StyledRun{int(start) + run.start, run.length, run.style};
            start += piece.size();
        }
        return result;
    }

private:
    static QVector<HighlightingPass::Style> styles()
    {
        QVector<HighlightingPass::Style> list;
        for (const auto colour : {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow}) {
            HighlightingPass::Style style;
            style.foreground = QColor(colour);
            list << style;
        }
        return list;
    }

    static QStringList sections(const QString &text)
    {
        QStringList pieces;
        qsizetype start = 0;
        for (qsizetype i = 1; i + 1 < text.size(); ++i) {
            if (text.at(i) == u'\n' && text.at(i - 1) == u'\n' && text.at(i + 1) != u'\n') {
                pieces << text.mid(start, i + 1 - start);
                start = i + 1;
            }
        }
        if (start < text.size())
            pieces << text.mid(start);
        return pieces;
    }

    static std::shared_ptr<const SectionColours> makeColours(const QString &piece, int theme)
    {
        auto colours = std::make_shared<SectionColours>();
        colours->text = piece;
        colours->styles = styles();
        qsizetype lineStart = 0;
        while (lineStart < piece.size()) {
            qsizetype lineEnd = piece.indexOf(u'\n', lineStart);
            if (lineEnd < 0)
                lineEnd = piece.size();
            const QString line = piece.mid(lineStart, lineEnd - lineStart);
            if (!line.isEmpty())
                colours->runs << HighlightingPass::StyledRun{int(lineStart), int(line.size()),
                                                             int((qHash(line) + uint(theme)) % 4)};
            lineStart = lineEnd + 1;
        }
        return colours;
    }

    QHash<QString, std::shared_ptr<const SectionColours>> m_known;
};

struct AppliedView
{
    HighlightingTextView view;
    HighlightApplier *applier;

    explicit AppliedView(const QString &text)
        : applier(new HighlightApplier(&view))
    {
        view.resize(600, 300);
        view.show();
        view.setDocumentText(text);
        applier->setSliceBudgetNs(0);
    }

    QList<QTextLayout::FormatRange> formats(int blockNumber) const
    {
        return view.formatLayers()->blockFormats(view.document()->findBlockByNumber(blockNumber),
                                                 BlockFormatLayers::Highlighting);
    }

    // Slices until the lay is done; how many it took.
    int finishBySlices()
    {
        int slices = 0;
        while (applier->isApplying()) {
            applier->applyNextSlice();
            ++slices;
        }
        return slices;
    }
};

QString corpus(int sections)
{
    QString text;
    for (int i = 0; i < sections; ++i)
        text += QStringLiteral("# Heading %1\n\nSome text %1\nanother line\n\n").arg(i);
    return text + QStringLiteral("End.");
}

void expectSameAsWholeLay(AppliedView &applied, const std::shared_ptr<const Result> &result, int step)
{
    AppliedView whole(applied.view.documentText());
    whole.applier->apply(result, [] { return true; });
    whole.applier->finishNow();
    QTextDocument *document = applied.view.document();
    ASSERT_EQ(document->blockCount(), whole.view.document()->blockCount());
    for (int block = 0; block < document->blockCount(); ++block)
        ASSERT_EQ(applied.formats(block), whole.formats(block)) << "step " << step << ", line " << block + 1;
}

} // namespace

// Lays cut short by edits, new results coming while one is laid, scrolling,
// themes switched: once a result is laid to the end, every block carries what a
// lay of it over the whole text gives.
TEST(HighlightApplierTest, LaysCutShortAndEditsEndLikeAWholeLay)
{
    FakeColouring colouring;
    AppliedView applied(corpus(40));
    applied.applier->apply(colouring.colour(applied.view.documentText(), 0), [] { return true; });
    applied.applier->finishNow();

    const QStringList inserts{QStringLiteral("x"), QStringLiteral("\n"), QStringLiteral("\n\n"), QStringLiteral("word "),
                              QStringLiteral("\n\n# New\n\n")};
    QRandomGenerator random(11);
    int theme = 0;
    for (int step = 0; step < 150; ++step) {
        QTextDocument *document = applied.view.document();
        const int length = document->characterCount() - 1;
        switch (random.bounded(4)) {
        case 0:
        case 1: {
            QTextCursor cursor(document);
            cursor.setPosition(random.bounded(length + 1));
            if (random.bounded(3) == 0)
                cursor.setPosition(std::min(length, cursor.position() + random.bounded(30)), QTextCursor::KeepAnchor);
            cursor.insertText(inserts.at(random.bounded(inserts.size())));
            break;
        }
        case 2:
            applied.view.verticalScrollBar()->setValue(random.bounded(applied.view.verticalScrollBar()->maximum() + 1));
            break;
        default:
            if (random.bounded(8) == 0)
                theme = 1 - theme;
            break;
        }
        // A new result, laid a few slices or to its end.
        const auto result = colouring.colour(applied.view.documentText(), theme);
        applied.applier->apply(result, [] { return true; });
        for (int slices = random.bounded(6); slices > 0 && applied.applier->isApplying(); --slices)
            applied.applier->applyNextSlice();
        if (step % 5 == 4) {
            applied.applier->finishNow();
            expectSameAsWholeLay(applied, result, step);
            if (HasFatalFailure())
                return;
        }
    }
}

// Typing in pauses shorter than a whole lay: what one pause laid stays laid,
// so the next pause goes on from there instead of starting over.
TEST(HighlightApplierTest, TypingDuringALayKeepsWhatItLaid)
{
    FakeColouring colouring;
    AppliedView applied(corpus(100));
    applied.applier->apply(colouring.colour(applied.view.documentText(), 1), [] { return true; });
    const int wholeLay = applied.finishBySlices();

    // Another theme: every section changes; the lay is cut short by a key
    // typed at the end.
    applied.applier->apply(colouring.colour(applied.view.documentText(), 0), [] { return true; });
    for (int slice = 0; slice < wholeLay / 2; ++slice)
        applied.applier->applyNextSlice();
    QTextCursor cursor(applied.view.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("!"));

    const auto result = colouring.colour(applied.view.documentText(), 0);
    applied.applier->apply(result, [] { return true; });
    EXPECT_LT(applied.finishBySlices(), wholeLay / 2 + 2);
    expectSameAsWholeLay(applied, result, 0);

    // Then a key at the end lays the end alone.
    cursor.insertText(QStringLiteral("?"));
    applied.applier->apply(colouring.colour(applied.view.documentText(), 0), [] { return true; });
    EXPECT_LE(applied.finishBySlices(), 1);
}

// A section recoloured on screen repaints its own lines, not the whole view.
TEST(HighlightApplierTest, RecolouringOnScreenRepaintsTheChangedLinesAlone)
{
    FakeColouring colouring;
    AppliedView applied(corpus(40));
    applied.applier->apply(colouring.colour(applied.view.documentText(), 0), [] { return true; });
    applied.applier->finishNow();
    settleRepaints();

    // The third section, near the top of the view, gets another line.
    QTextDocument *document = applied.view.document();
    const QTextBlock edited = document->findBlockByNumber(11);
    QTextCursor cursor(edited);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral(" more"));
    settleRepaints();

    RepaintedRegion repainted;
    applied.view.viewport()->installEventFilter(&repainted);
    applied.applier->apply(colouring.colour(applied.view.documentText(), 0), [] { return true; });
    applied.applier->finishNow();
    settleRepaints();
    applied.view.viewport()->removeEventFilter(&repainted);

    const QRect viewport = applied.view.viewport()->rect();
    ASSERT_FALSE(repainted.region.isEmpty());
    EXPECT_LT(repainted.region.boundingRect().height(), viewport.height() / 2);
    EXPECT_TRUE(windowShowsAsDrawn(applied.view.viewport()));
}
