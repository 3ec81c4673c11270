#include "voice/RecordingHeadTrim.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A file that is not a recording is never touched; shortening real
// recordings is tried with the recorder itself.
TEST(RecordingHeadTrimTest, AFileItCannotReadIsLeftAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("note.m4a"));
    const QByteArray text("not audio at all, but the user's own bytes");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    EXPECT_FALSE(RecordingHeadTrim::keepLast(path, 0.5));
    EXPECT_LT(RecordingHeadTrim::length(path), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), text);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("note.m4a")});

    EXPECT_FALSE(RecordingHeadTrim::keepLast(dir.filePath(QStringLiteral("missing.m4a")), 0.5));
}
