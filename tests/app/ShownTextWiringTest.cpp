// What a shown window draws for the user to read: find's rows keep their
// match in view, the find field its whole placeholder, the export toast the
// whole file name; an emptied note brings the template cards back; a long
// word wraps in the preview; a link no browser could open says so.

#include "ShownDocumentWindow.h"

#include "../preview/PageEvaluation.h"

#include "app/DocumentWindow.h"
#include "platform/ElidingLabel.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneView.h"
#include "window/ContentRow.h"
#include "window/EditorPane.h"
#include "window/FindPanel.h"
#include "window/NoticeViews.h"
#include "window/PreviewPane.h"
#include "window/SearchResultsList.h"
#include "window/WindowNotices.h"

#include <QApplication>
#include <QAbstractButton>
#include <QClipboard>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace {

void resizeTo(ShownDocumentWindow &w, int width)
{
    w.window->resize(width, DocumentWindow::defaultHeight);
    ASSERT_TRUE(waitUntil([&] { return w.window->width() == width; })) << w.window->width();
}

// Puts `text` in the editor as a user's paste does.
void paste(ShownDocumentWindow &w, const QString &text)
{
    QWidget *editor = w.view->editorCoordinator()->textView();
    editor->setFocus();
    QApplication::clipboard()->setText(text);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return w.view->text().size() >= text.size(); }));
}

// The rows of the results list as they are drawn at the list's width.
QList<SearchRowText::Shown> shownRows(QListView *list)
{
    QList<SearchRowText::Shown> rows;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QRect rect = list->visualRect(index);
        rows << SearchResultsDelegate::shownText(index, SearchResultsDelegate::lineTextRect(rect).width());
    }
    return rows;
}

} // namespace

TEST(ShownTextWiringTest, FindRowsKeepTheirMatchInViewAndTheFieldItsPlaceholder)
{
    ShownDocumentWindow w;
    resizeTo(w, DocumentWindow::defaultWidth);
    ASSERT_TRUE(w.openAIPanel());

    // Matches in the middle of long lines, and in a line so long that its
    // rows are excerpts starting with "…".
    const QString sentence = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, a naïve zebra "
                                            "sed do eiusmod tempor incididunt ut labore et dolore magna aliqua.");
    QString text = sentence + '\n' + sentence + '\n';
    for (int i = 0; i < 60; ++i)
        text += sentence + ' ';
    paste(w, text);

    QWidget *editor = w.view->editorCoordinator()->textView();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    auto *panel = w.view->findChild<FindPanel *>();
    ASSERT_TRUE(panel);
    QLineEdit *field = panel->searchField();
    ASSERT_TRUE(waitUntil([&] { return field->isVisible() && field->hasFocus(); }));

    // The field shows its whole placeholder beside the open side column.
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Find in document..."));
    EXPECT_GE(field->width() - 4, field->fontMetrics().horizontalAdvance(field->placeholderText()))
        << field->width();

    for (const QString &query : {QStringLiteral("zebra"), QStringLiteral("tempor")}) {
        SCOPED_TRACE(query.toStdString());
        field->selectAll();
        QTest::keyClicks(field, query);
        QListView *list = panel->resultsList();
        ASSERT_TRUE(waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 62; }));
        const QList<SearchRowText::Shown> rows = shownRows(list);
        int excerpts = 0;
        for (const SearchRowText::Shown &row : rows) {
            EXPECT_EQ(row.text.mid(row.markStart, row.markLength), query) << row.text.toStdString();
            excerpts += row.text.startsWith(QChar(0x2026));
        }
        EXPECT_GE(excerpts, 50);
    }
}

TEST(ShownTextWiringTest, TheExportToastShowsTheWholeFileName)
{
    const QStringList names{QStringLiteral("meeting-notes-2026-12-15-final.pdf"),
                            QStringLiteral("b-report-of-the-quarterly-review-meeting-held-in-decembr.pdf")};
    ASSERT_EQ(names[1].size(), 60);
    for (int width : {1200, 1600}) {
        for (const QString &name : names) {
            SCOPED_TRACE(QStringLiteral("%1 px, %2").arg(width).arg(name).toStdString());
            ShownDocumentWindow w;
            resizeTo(w, width);
            DocumentViewModel *model = w.view->viewModel();
            model->setLastExportedPath(w.dir.filePath(name));
            model->setShowExportSuccessAlert(true);
            // The window builds its bottom notices anew whenever one of them
            // comes or goes (a folder notice may come while the test runs),
            // so the toast and its label are looked up at every look.
            const auto toast = [&] { return w.view->notices()->exportSuccessToast(); };
            const auto label = [&]() -> ElidingLabel * {
                if (!toast())
                    return nullptr;
                for (ElidingLabel *candidate : toast()->findChildren<ElidingLabel *>())
                    if (names.contains(candidate->fullText()))
                        return candidate;
                return nullptr;
            };
            // What the label draws, whole, in the room it was given, the
            // toast inside the window and its buttons whole.
            const auto showsWhole = [&](const QString &shown) {
                ElidingLabel *drawn = label();
                if (!drawn || !toast()->isVisible() || drawn->fullText() != shown || drawn->text() != shown
                    || drawn->contentsRect().width() < drawn->fontMetrics().horizontalAdvance(shown))
                    return false;
                if (!w.window->rect().contains(QRect(toast()->mapTo(w.window, QPoint(0, 0)), toast()->size())))
                    return false;
                for (QPushButton *button : {toast()->revealButton(), toast()->doneButton()})
                    if (button->width() < button->sizeHint().width())
                        return false;
                return true;
            };
            const auto shown = [&] {
                ElidingLabel *drawn = label();
                return drawn ? drawn->text().toStdString() + " in " + std::to_string(drawn->contentsRect().width()) + " px"
                             : std::string("no toast");
            };
            EXPECT_TRUE(waitUntil([&] { return showsWhole(name); })) << shown();

            // A second export while the toast shows, to a name of the other
            // length: the toast grows (or shrinks) for it.
            const QString other = names[name == names[0] ? 1 : 0];
            model->setLastExportedPath(w.dir.filePath(other));
            EXPECT_TRUE(waitUntil([&] { return showsWhole(other); })) << shown();
        }
    }
}

TEST(ShownTextWiringTest, EmptyingAnUntitledNoteBringsTheTemplateCardsBack)
{
    ShownDocumentWindow w;
    EditorPane *pane = w.view->editorPane();
    ASSERT_TRUE(waitUntil([&] { return pane->isTemplatePickerShown() && pane->templatePicker()->isVisible(); }));
    QWidget *editor = w.view->editorCoordinator()->textView();
    ASSERT_TRUE(waitUntil([&] { return editor->hasFocus(); }));

    // A space starts writing; the cards step aside.
    QTest::keyClick(editor, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !pane->templatePicker()->isVisible(); }));
    EXPECT_EQ(w.view->text(), QStringLiteral(" "));
    // Deleting everything brings them back, with the keys still in the editor.
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_TRUE(waitUntil([&] { return pane->isTemplatePickerShown() && pane->templatePicker()->isVisible(); }));
    EXPECT_TRUE(w.view->text().isEmpty());
    EXPECT_TRUE(editor->hasFocus());
    QTest::keyClicks(editor, QStringLiteral("Hello"));
    EXPECT_TRUE(waitUntil([&] { return w.view->text() == QStringLiteral("Hello"); }));
    EXPECT_FALSE(pane->templatePicker()->isVisible());
}

TEST(ShownTextWiringTest, TheShownPreviewWrapsALongWordAndSaysWhenNoBrowserOpensALink)
{
    ShownDocumentWindow w;
    resizeTo(w, DocumentWindow::defaultWidth);
    const QString address = QStringLiteral("https://example.com/") + QString(300, QLatin1Char('a'));
    paste(w, QStringLiteral("# Links\n\nSee [the site](https://example.com/page).\n\n") + address
                 + QStringLiteral("\n\nwordwithoutanybreak") + QString(300, QLatin1Char('b')) + '\n');

    PreviewPaneView *preview = w.view->previewPane()->webPreview();
    ASSERT_TRUE(preview);
    PreviewPaneCoordinator *coordinator = preview->coordinator();
    QWebEngineView *view = preview->webView();
    const QString link = QStringLiteral("a[href=\"https://example.com/page\"]");
    ASSERT_TRUE(waitUntil(
        [&] {
            return evaluateInPage(coordinator, QStringLiteral("!!document.querySelector('%1')").arg(link)).toBool();
        },
        60000));
    ASSERT_TRUE(waitUntilDrawn(*coordinator, *view, link));

    // Nothing runs past the pane's right edge.
    EXPECT_TRUE(waitUntil([&] {
        return evaluateInPage(coordinator, QStringLiteral("document.documentElement.scrollWidth"
                                                          " <= document.documentElement.clientWidth"))
            .toBool();
    }));

    // No browser starts: the window says so where it says other things.
    coordinator->page()->openExternally = [](const QUrl &) { return false; };
    ASSERT_TRUE(clickOn(*coordinator, *view, link));
    ASSERT_TRUE(waitUntil([&] { return w.view->state()->vaultNotification().has_value(); }));
    EXPECT_EQ(*w.view->state()->vaultNotification(),
              QStringLiteral("No web browser could be started to open https://example.com/page."));
    // Two lines are read slower than a status message: it stays until dismissed.
    QTest::qWait(WindowNotices::VaultNotificationMs + 500);
    EXPECT_TRUE(w.view->state()->vaultNotification().has_value());

    // Meanwhile it is in a row of its own above the panes: it hides none of
    // the pane bars' buttons and no line of the editor, and reads whole.
    NotificationBanner *banner = w.view->notices()->vaultBanner();
    ASSERT_TRUE(banner && banner->isVisible());
    const auto placed = [&](const QWidget *widget) {
        return QRect(widget->mapTo(w.window, QPoint(0, 0)), widget->size());
    };
    const QRect covered = placed(banner);
    int buttons = 0;
    for (QAbstractButton *button : w.view->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || banner->isAncestorOf(button))
            continue;
        ++buttons;
        EXPECT_FALSE(placed(button).intersects(covered)) << button->toolTip().toStdString();
    }
    EXPECT_GT(buttons, 10);
    EXPECT_FALSE(placed(w.view->editorCoordinator()->textView()->viewport()).intersects(covered));
    for (QLabel *label : banner->findChildren<QLabel *>()) {
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
    // Dismissed, it gives the row back to the panes.
    const int paneTop = placed(w.view->contentRow()).top();
    QTest::mouseClick(banner->findChild<QToolButton *>(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return placed(w.view->contentRow()).top() < paneTop; }));
    EXPECT_FALSE(w.view->state()->vaultNotification().has_value());
}
