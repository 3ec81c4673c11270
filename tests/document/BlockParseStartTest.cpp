#include "document/BlockParseStart.h"

#include "QStringPrinter.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

// Line breaks found going forward, and back, and forward again, in texts of
// "\n", "\r\n" and "\r" lines, and ones with breaks far apart: each is the
// first break at or after the place asked about.
TEST(BlockParseStartTest, LineBreaksAreFoundWhereverTheQuestionsGo)
{
    const QString longLine(10000, QLatin1Char('x'));
    const QString texts[] = {
        QStringLiteral("a\nb\r\nc\rd\r\n\r\n\n\re"),
        QStringLiteral("\r\n\r\n"),
        QStringLiteral("no break"),
        longLine + QStringLiteral("\r\n") + longLine + QStringLiteral("\r") + longLine + QStringLiteral("\n"),
        QStringLiteral("\n") + longLine + longLine + QStringLiteral("\rend"),
    };
    QRandomGenerator random(138);
    for (const QString &text : texts) {
        SCOPED_TRACE(text.left(40).toStdString());
        const auto expected = [&text](int at) {
            for (int i = at; i < text.size(); ++i) {
                if (text.at(i) == QLatin1Char('\n'))
                    return LineBreaks::Break{i, i + 1};
                if (text.at(i) == QLatin1Char('\r'))
                    return LineBreaks::Break{i, i + (text.mid(i + 1, 1) == QLatin1String("\n") ? 2 : 1)};
            }
            return LineBreaks::Break{};
        };
        LineBreaks breaks(text);
        // Forward from line to line, then places at random.
        for (int at = 0; at >= 0 && at < text.size();) {
            const LineBreaks::Break found = breaks.from(at);
            ASSERT_EQ(found.at, expected(at).at) << at;
            ASSERT_EQ(found.next, expected(at).next) << at;
            at = found.next;
        }
        for (int question = 0; question < 200; ++question) {
            const int at = int(random.bounded(int(text.size()) + 1));
            const LineBreaks::Break found = breaks.from(at);
            ASSERT_EQ(found.at, expected(at).at) << at;
            ASSERT_EQ(found.next, expected(at).next) << at;
        }
    }
}
