#include "window/NoticeViews.h"
#include "window/UnkeptTextNotice.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

#include <gtest/gtest.h>

// A path too long for its room loses whole folders from its middle, never
// its start or the folder's own name; a single name too long is cut in its
// middle; a path that fits stays whole.
TEST(UnkeptTextNoticeTest, APathIsShortenedInItsMiddle)
{
    const struct
    {
        const char *path;
        int room;
        const char *shown;
    } cases[] = {
        {"/home/ann/.local/share/tallowPress/Recovery", 60, "/home/ann/.local/share/tallowPress/Recovery"},
        {"/home/ann/.local/share/tallowPress/tallowPress/Recovery", 40, "/home/…/tallowPress/tallowPress/Recovery"},
        {"/home/ann/.local/share/tallowPress/tallowPress/Recovery", 34, "/home/ann/…/tallowPress/Recovery"},
        {"/home/ann/.local/share/tallowPress/tallowPress/Recovery", 12, "/…/Recovery"},
        {"/home/ann/.local/share/tallowPress/tallowPress/Recovery", 8, "/hom…ery"},
        {"/srv/a-single-folder-name-far-too-long-for-it", 20, "/srv/a-sin…ng-for-it"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.path);
        const QString shown = pathShortenedInTheMiddle(QString::fromUtf8(row.path), row.room);
        EXPECT_EQ(shown, QString::fromUtf8(row.shown));
        EXPECT_LE(shown.size(), row.room);
    }
}

// The notice names the cause before the folder, and the folder short
// enough that both show whole in the notice's three lines, the folder's own
// name included.
TEST(UnkeptTextNoticeTest, TheCauseComesFirstAndTheFolderIsShortened)
{
    const QString folder = QStringLiteral("/home/someone-with-a-long-name/.local/share/tallowPress/tallowPress/Recovery");
    const QString notice = unkeptTextNotice(QStringLiteral("Read-only file system"), folder);
    const qsizetype cause = notice.indexOf(QStringLiteral("Read-only file system"));
    const qsizetype name = notice.indexOf(QStringLiteral("tallowPress/Recovery”"));
    ASSERT_GE(cause, 0) << notice.toStdString();
    ASSERT_GE(name, 0) << notice.toStdString();
    EXPECT_LT(cause, name);
    EXPECT_TRUE(notice.startsWith(QStringLiteral("This text is not kept safe until you save it"))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("“/…/"))) << notice.toStdString();

    NotificationBanner banner(notice);
    banner.resize(banner.maximumWidth(), banner.sizeHint().height());
    banner.show();
    const QList<QLabel *> labels = banner.findChildren<QLabel *>();
    const auto text = std::find_if(labels.cbegin(), labels.cend(),
                                   [&](QLabel *label) { return label->text() == notice; });
    ASSERT_NE(text, labels.cend());
    const int lines = (*text)->heightForWidth((*text)->width()) / QFontMetrics((*text)->font()).lineSpacing();
    EXPECT_LE(lines, 3) << "cut at three lines";
}
