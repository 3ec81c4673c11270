#include "platform/WholeFileRead.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 n = 7;
    for (char &c : bytes) {
        n = n * 1103515245u + 12345u;
        c = char(n >> 24);
    }
    return bytes;
}

struct ReadCase
{
    const char *name;
    qint64 size;
    qint64 startAt; // bytes read before the whole read
};

class WholeFileReadTest : public ::testing::TestWithParam<ReadCase>
{
};

// Small and large files (below, at and above the size that takes pages of
// its own) give exactly what readAll() gives, also from the middle of a file.
TEST_P(WholeFileReadTest, GivesWhatReadAllGives)
{
    const ReadCase c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    const QByteArray written = pattern(c.size);
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(written), written.size());
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(in.seek(c.startAt));
    const WholeFileRead read(in);
    EXPECT_TRUE(read.bytes() == QByteArrayView(written).sliced(c.startAt));
    EXPECT_TRUE(in.atEnd());
}

constexpr qint64 large = WholeFileRead::largeFileBytes;

INSTANTIATE_TEST_SUITE_P(Sizes, WholeFileReadTest,
                         ::testing::Values(ReadCase{"Empty", 0, 0}, ReadCase{"Small", 1000, 0},
                                           ReadCase{"JustBelowLarge", large - 1, 0}, ReadCase{"Large", large, 0},
                                           ReadCase{"LargeOddSize", 3 * large + 12345, 0},
                                           ReadCase{"LargeFromTheMiddle", 2 * large, 777}),
                         [](const ::testing::TestParamInfo<ReadCase> &info) { return info.param.name; });

} // namespace
