#include "document/SaveNotificationDebouncer.h"
#include "window/DocumentAutoSave.h"

#include "FileBytes.h"
#include "LateEnds.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A tab or window closes just as its auto-save of a large note ends: the
// saver goes with it at every moment around the end of the write, and the
// write's report never reaches it after it is gone.
TEST(AutoSaveLateEndTest, ASaverClosedAsItsWriteEndsIsNeverReachedAfter)
{
    QTemporaryDir folder(LateEnds::memoryFolderTemplate());
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("note.md"));
    const QString large = QString(QStringLiteral("A line of a long note. ")).repeated(4000);
    ASSERT_TRUE(putFileBytes(path, "a"));

    QString text;
    FileStamp stamp;
    for (int round = 0; round < 2 * LateEnds::rounds; ++round) {
        stamp = FileStamp::of(path);
        auto *saver = new DocumentAutoSave({[&] { return path; }, [&] { return text; }, [&] { return stamp; },
                                            [] { return true; }, [] { return true; }});
        const QString own = large + QString::number(round);
        text = own;
        QCoreApplication::processEvents();
        SaveNotificationDebouncer::shared().flush();
        saver->textChanged();
        saver->saveSoon();
        // The write is announced once the new file has the name: its report
        // is on the way a few steps after.
        ASSERT_TRUE(LateEnds::awaitTrue([] { return SaveNotificationDebouncer::shared().isPending(); }));
        LateEnds::spin(LateEnds::delayOfRound(round, 8));
        delete saver;
    }
    QCoreApplication::processEvents();
    // Every saver wrote its text before it went.
    EXPECT_EQ(bytesOfFile(path), (large + QString::number(2 * LateEnds::rounds - 1)).toUtf8());
}
