/*
 * Checks the stateless DocxXml helpers at their edges: which characters survive escaping, how a
 * picture's size is read from PNG bytes and turned into a drawing extent, and how points become
 * bounded twips. Each test compares literal inputs with worked-out results, and pngHeader builds
 * the picture input.
 */
#include "export/DocxXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(DocxXmlTest, escapeKeepsOnlyXmlCharactersByScalarValue)
{
    EXPECT_EQ(DocxXml::escapeXML(QStringLiteral("a & b < c > d \" e ' f")),
              QStringLiteral("a &amp; b &lt; c &gt; d &quot; e &apos; f"));
    EXPECT_EQ(DocxXml::escapeXML(QStringLiteral("x\u0001y\u0008\tz\n\r")), QStringLiteral("xy\tz\n\r"));
    EXPECT_EQ(DocxXml::sanitizeXMLCharacters(QStringLiteral("a\uFFFE\uFFFFb\uFFFD")), QStringLiteral("ab\uFFFD"));
    // A supplementary character (two UTF-16 units) stays whole; lone halves go.
    const QString emoji = QStringLiteral("😀");
    EXPECT_EQ(DocxXml::sanitizeXMLCharacters(emoji), emoji);
    // Built unit by unit, because a C++ literal may not name a lone surrogate. The b between the
    // halves keeps them from forming a pair.
    QString lone = QStringLiteral("a");
    lone += QChar(0xD83D);
    lone += QLatin1Char('b');
    lone += QChar(0xDE00);
    EXPECT_EQ(DocxXml::sanitizeXMLCharacters(lone), QStringLiteral("ab"));
    EXPECT_EQ(DocxXml::escapeXML({}), QString());
}

QByteArray pngHeader(uint32_t width, uint32_t height)
{
    // The length is explicit because the literal holds zero bytes. Signature, chunk length and
    // type take 16 bytes; the two big-endian numbers bring the header to 24, so 1600 becomes 00 00
    // 06 40.
    QByteArray data("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const uint32_t value : {width, height}) {
        data += char(value >> 24);
        data += char(value >> 16);
        data += char(value >> 8);
        data += char(value);
    }
    return data;
}

TEST(DocxXmlTest, pictureSizesAndExtents)
{
    EXPECT_EQ(DocxXml::pngPixelSize(pngHeader(1600, 1200)), QSize(1600, 1200));
    // Each side falls back on its own: a zero width becomes 400 and a zero height 300, while the
    // other side is kept.
    EXPECT_EQ(DocxXml::pngPixelSize(pngHeader(0, 50)), QSize(400, 50));
    EXPECT_EQ(DocxXml::pngPixelSize(pngHeader(70, 0)), QSize(70, 300));
    EXPECT_EQ(DocxXml::pngPixelSize(QByteArrayLiteral("GIF89a not a png at all....")), QSize(400, 300));
    // One byte short of the full height field, so neither side is used.
    EXPECT_EQ(DocxXml::pngPixelSize(pngHeader(1600, 1200).left(23)), QSize(400, 300));
    EXPECT_EQ(DocxXml::pngPixelSize(pngHeader(0xFFFFFFFF, 10)), QSize(400, 10));

    // A pixel is 9525 units and the width is capped at 5486400. 1600 pixels would be 15240000, so
    // both sides shrink by 0.36 and the height goes from 11430000 to 4114800.
    struct Case { QSize pixels; int64_t cx; int64_t cy; };
    const Case cases[] = {
        {{1600, 1200}, 5486400, 4114800},
        {{400, 300}, 3810000, 2857500},
        {{576, 100}, 5486400, 952500},             // exactly six inches stays
        {{10, INT32_MAX}, 95250, 20454781737675},  // the tallest PNG, in 64 bits
    };
    for (const Case &c : cases) {
        const DocxXml::Extent extent = DocxXml::pictureExtent(c.pixels);
        EXPECT_EQ(extent.cx, c.cx);
        EXPECT_EQ(extent.cy, c.cy);
    }
}

TEST(DocxXmlTest, twipsAreClampedToWhatWordAccepts)
{
    EXPECT_EQ(DocxXml::pointsToTwips(612, 144, 31680, 0), 12240);
    // 612.99 * 20 is 12259.8, and the fraction is cut off, not rounded.
    EXPECT_EQ(DocxXml::pointsToTwips(612.99, 144, 31680, 0), 12259);
    // Must be limited while still a double, since converting an out-of-range value to an integer
    // is undefined.
    EXPECT_EQ(DocxXml::pointsToTwips(1e300, 144, 31680, 0), 31680);
    EXPECT_EQ(DocxXml::pointsToTwips(-5, 144, 31680, 0), 144);
    EXPECT_EQ(DocxXml::pointsToTwips(std::numeric_limits<double>::infinity(), 144, 31680, 0), 31680);
    // The last argument is used for NaN alone; infinity goes to the upper limit.
    EXPECT_EQ(DocxXml::pointsToTwips(std::nan(""), 144, 31680, 777), 777);
}

} // namespace
