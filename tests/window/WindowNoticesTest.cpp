#include "window/WindowNotices.h"

#include "preview/DocumentExports.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewInputGate.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "window/ContentRow.h"
#include "window/MainWindowView.h"
#include "window/NoticeViews.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPdfDocument>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

std::unique_ptr<MainWindowView> readyWindow(const MainWindowView::Document &document = {})
{
    auto window = std::make_unique<MainWindowView>(document, WindowSettings{});
    window->resize(1000, 700);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window->windowActions() != nullptr; }));
    return window;
}

// Where a notice sits, in the window's coordinates.
QRect placeIn(QWidget *notice, MainWindowView &window)
{
    return QRect(notice->mapTo(&window, QPoint(0, 0)), notice->size());
}

QPushButton *buttonNamed(QWidget *parent, const QString &text)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

TEST(WindowNoticesTest, QuickExportPDFAsksInAWindowModalPanelAndWritesTheDocumentsWords)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("notes.md"));
    auto window = readyWindow({source, QStringLiteral("# Ledger\n\nCandles and tallow for the winter.\n")});
    window->windowActions()->quickExportPDF();
    EXPECT_TRUE(window->viewModel()->isExporting());

    QFileDialog *panel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (panel = window->findChild<QFileDialog *>()) && panel->isVisible(); }, 60000));
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(panel->selectedFiles().value(0).endsWith(QStringLiteral("/notes.pdf")));
    // The panel opens in the document's folder.
    const QString target = dir.filePath(QStringLiteral("notes.pdf"));
    QMetaObject::invokeMethod(panel, "accept");

    ASSERT_TRUE(waitUntil([&] { return !window->viewModel()->isExporting(); }));
    EXPECT_FALSE(window->viewModel()->exportError());
    EXPECT_EQ(window->viewModel()->lastExportedPath().toStdString(), target.toStdString());
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QBuffer buffer;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument pdf;
    pdf.load(&buffer);
    ASSERT_EQ(pdf.status(), QPdfDocument::Status::Ready);
    EXPECT_TRUE(pdf.getAllText(0).text().contains(QStringLiteral("tallow for the winter")));

    // The success notice is the window's own toast, inside the window, and
    // names the file.
    ExportSuccessToast *toast = window->notices()->exportSuccessToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->isVisible());
    EXPECT_TRUE(window->rect().contains(placeIn(toast, *window)));
    EXPECT_EQ(window->findChild<QMessageBox *>(), nullptr);
    EXPECT_EQ(toast->message(), QStringLiteral("Saved to notes.pdf"));
    EXPECT_EQ(toast->revealButton()->text(), QStringLiteral("Show in File Manager"));
    // Both buttons show their whole labels.
    for (QPushButton *button : {toast->revealButton(), toast->doneButton()})
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();

    // A second export while the toast shows names its own file.
    window->windowActions()->quickExportPDF();
    const auto shownPanel = [&] {
        for (QFileDialog *candidate : window->findChildren<QFileDialog *>())
            if (candidate->isVisible())
                return candidate;
        return static_cast<QFileDialog *>(nullptr);
    };
    ASSERT_TRUE(waitUntil([&] { return (panel = shownPanel()) != nullptr; }, 60000));
    auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(QStringLiteral("second.pdf"));
    ASSERT_EQ(panel->selectedFiles().value(0).toStdString(), dir.filePath(QStringLiteral("second.pdf")).toStdString());
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_TRUE(waitUntil([&] { return !window->viewModel()->isExporting(); }, 60000));
    ASSERT_EQ(window->notices()->exportSuccessToast(), toast);
    EXPECT_EQ(toast->message(), QStringLiteral("Saved to second.pdf"));
    toast->doneButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !window->viewModel()->showExportSuccessAlert(); }));
    EXPECT_TRUE(waitUntil([&] { return window->notices()->exportSuccessToast() == nullptr; }));
}

// The toast grows to show the file's name whole; only where the window
// leaves it less room is the name shortened, in its middle.
TEST(WindowNoticesTest, TheSuccessToastShowsTheWholeNameAndShortensOnlyWhatDoesNotFit)
{
    const auto shownName = [](ExportSuccessToast &toast, int width) {
        toast.show();
        toast.resize(width, toast.sizeHint().height());
        toast.layout()->activate();
        QCoreApplication::processEvents();
        // The name's label: the one line that ends as the file's name does.
        for (const QLabel *label : toast.findChildren<QLabel *>())
            if (label->text().endsWith(QStringLiteral(".pdf")))
                return label->text();
        return QString();
    };
    for (const QString &name : {QStringLiteral("ks-demo-notes.pdf"),
                                QStringLiteral("second-export-with-a-rather-long-name-that-goes-on-and-on.pdf")}) {
        ExportSuccessToast toast(name);
        EXPECT_GE(toast.maximumWidth(), toast.sizeHint().width()) << name.toStdString();
        EXPECT_EQ(shownName(toast, toast.maximumWidth()), name);
        EXPECT_EQ(toast.message(), QStringLiteral("Saved to ") + name);
    }

    const QString name = QStringLiteral("second-export-with-a-rather-long-name-that-goes-on-and-on.pdf");
    ExportSuccessToast toast(name);
    const QString shown = shownName(toast, 500);
    ASSERT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    // "Saved to" stays whole beside the name, which loses its middle only.
    const QString start = shown.section(QChar(0x2026), 0, 0);
    const QString end = shown.section(QChar(0x2026), 1);
    EXPECT_FALSE(start.isEmpty()) << shown.toStdString();
    EXPECT_TRUE(name.startsWith(start)) << shown.toStdString();
    EXPECT_TRUE(end.endsWith(QStringLiteral(".pdf")) && name.endsWith(end)) << shown.toStdString();
    EXPECT_EQ(toast.message(), QStringLiteral("Saved to ") + name);
}

TEST(WindowNoticesTest, AFailedExportShowsAlertAndBannerAndEitherClearsBoth)
{
    auto window = readyWindow();
    DocumentViewModel *model = window->viewModel();
    WindowNotices *notices = window->notices();
    const QString error = QStringLiteral("Failed to write file to /nowhere/<b>x</b>.pdf");

    // "OK" of the alert.
    model->setExportError(error);
    ASSERT_NE(notices->errorAlert(), nullptr);
    ASSERT_NE(notices->exportErrorBanner(), nullptr);
    EXPECT_EQ(notices->errorAlert()->windowTitle(), QStringLiteral("Export Error"));
    EXPECT_EQ(notices->errorAlert()->informativeText(), error);
    EXPECT_EQ(notices->exportErrorBanner()->message(), error);
    for (QLabel *label : notices->exportErrorBanner()->findChildren<QLabel *>())
        EXPECT_NE(label->textFormat(), Qt::RichText);
    buttonNamed(notices->errorAlert(), QStringLiteral("OK"))->click();
    EXPECT_FALSE(model->exportError());
    EXPECT_TRUE(waitUntil([&] { return !notices->errorAlert() && !notices->exportErrorBanner(); }));

    // The banner's dismiss cross.
    model->setExportError(error);
    ASSERT_NE(notices->exportErrorBanner(), nullptr);
    notices->exportErrorBanner()->findChild<QToolButton *>()->click();
    EXPECT_TRUE(waitUntil([&] { return !model->exportError(); }));
    EXPECT_TRUE(waitUntil([&] { return !notices->errorAlert() && !notices->exportErrorBanner(); }));
}

TEST(WindowNoticesTest, BothToastsStackInTheRowAboveTheStatusBar)
{
    auto window = readyWindow();
    DocumentViewModel *model = window->viewModel();
    model->setShowImageResizeSuggestion(true);
    model->setShowFolderAccessNotification(true);
    WindowNotices *notices = window->notices();
    ASSERT_TRUE(waitUntil([&] { return notices->imageResizeToast() && notices->folderAccessToast(); }));
    QCoreApplication::processEvents();
    const QRect row = placeIn(window->bottomNoticeRow(), *window);
    EXPECT_TRUE(row.contains(placeIn(notices->imageResizeToast(), *window)));
    EXPECT_TRUE(row.contains(placeIn(notices->folderAccessToast(), *window)));
    EXPECT_LT(placeIn(notices->imageResizeToast(), *window).bottom(), placeIn(notices->folderAccessToast(), *window).top());
    EXPECT_LE(notices->folderAccessToast()->width(), 500);
    EXPECT_LE(notices->imageResizeToast()->width(), 480);

    // Without the image toast the row holds the folder toast alone.
    notices->imageResizeToast()->findChild<QToolButton *>()->click();
    ASSERT_TRUE(waitUntil([&] { return !notices->imageResizeToast(); }));
    EXPECT_TRUE(model->imageResizeSuggestionDismissed());
    ASSERT_NE(notices->folderAccessToast(), nullptr);
    EXPECT_TRUE(waitUntil([&] {
        return window->bottomNoticeRow()->height() < row.height()
               && placeIn(window->bottomNoticeRow(), *window).contains(placeIn(notices->folderAccessToast(), *window));
    }));
}

TEST(WindowNoticesTest, SaveStatusMessageGoesAfterItsTime)
{
    auto window = readyWindow();
    window->showVaultNotification(QStringLiteral("Saved to vault"));
    ASSERT_NE(window->notices()->vaultBanner(), nullptr);
    EXPECT_EQ(window->notices()->vaultBanner()->message(), QStringLiteral("Saved to vault"));
    EXPECT_TRUE(waitUntil([&] { return !window->state()->vaultNotification(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return !window->notices()->vaultBanner(); }));

    window->state()->setEmbeddingsProgressText(QStringLiteral("Downloading the embedding model…"));
    ASSERT_NE(window->notices()->embeddingsBanner(), nullptr);
    window->state()->setEmbeddingsProgressText(QStringLiteral("Indexing 3 of 10 notes"));
    EXPECT_EQ(window->notices()->embeddingsBanner()->text(), QStringLiteral("Indexing 3 of 10 notes"));
    window->state()->setEmbeddingsProgressText(std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return !window->notices()->embeddingsBanner(); }));
}

// "Show in File Manager" on the export toast where no file manager can be
// started: the window says so, and, as every notice that names a failure,
// the message stays until its dismiss cross (as the toast itself does).
TEST(WindowNoticesTest, NoFileManagerForTheExportToastIsToldUntilDismissed)
{
    QTemporaryDir dir;
    auto window = readyWindow();
    DocumentViewModel *model = window->viewModel();
    QString revealed;
    model->revealFile = [&](const QString &path, const std::function<void()> &noFileManager) {
        revealed = path;
        noFileManager();
    };
    const QString exported = dir.filePath(QStringLiteral("Ledger.pdf"));
    model->setLastExportedPath(exported);
    model->setShowExportSuccessAlert(true);
    ExportSuccessToast *toast = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (toast = window->notices()->exportSuccessToast()) && toast->isVisible(); }));
    // A timed message shown just before does not take the failure with it.
    window->showVaultNotification(QStringLiteral("Saved to vault"));
    QTest::mouseClick(toast->revealButton(), Qt::LeftButton);
    const QString told = QStringLiteral("No file manager could be started to show Ledger.pdf.");
    ASSERT_TRUE(waitUntil([&] {
        return window->notices()->vaultBanner() && window->notices()->vaultBanner()->message() == told;
    }));
    EXPECT_EQ(revealed, exported);

    QTest::qWait(WindowNotices::VaultNotificationMs + 500);
    NotificationBanner *banner = window->notices()->vaultBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->message(), told);
    QTest::mouseClick(banner->findChild<QToolButton *>(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !window->notices()->vaultBanner(); }));

    // A later timed message goes after its time again.
    window->showVaultNotification(QStringLiteral("Saved to vault"));
    EXPECT_TRUE(waitUntil([&] { return !window->state()->vaultNotification(); }, 10000));
}

// A notice that stays until the user answers it takes a row of its own
// above the panes: no button of the pane bars and no line of the editor is
// under it, for as long as it stays; answered, it gives the row back.
TEST(WindowNoticesTest, ANoticeThatStaysHidesNoControlAndNoText)
{
    const QString told = QStringLiteral("No file manager could be started to show Ledger.pdf.");
    const struct
    {
        const char *name;
        std::function<QWidget *(MainWindowView &)> show; // the notice, once shown
        std::function<void(QWidget *)> answer;
    } cases[] = {
        {"no file manager",
         [&](MainWindowView &window) -> QWidget * {
             DocumentViewModel *model = window.viewModel();
             model->revealFile = [](const QString &, const std::function<void()> &noFileManager) { noFileManager(); };
             model->setLastExportedPath(QStringLiteral("/tmp/Ledger.pdf"));
             model->setShowExportSuccessAlert(true);
             ExportSuccessToast *toast = nullptr;
             if (!waitUntil([&] { return (toast = window.notices()->exportSuccessToast()) && toast->isVisible(); }))
                 return nullptr;
             QTest::mouseClick(toast->revealButton(), Qt::LeftButton);
             NotificationBanner *banner = nullptr;
             waitUntil([&] { return (banner = window.notices()->vaultBanner()) && banner->message() == told; });
             return banner;
         },
         [](QWidget *notice) { QTest::mouseClick(notice->findChild<QToolButton *>(), Qt::LeftButton); }},
        {"not saved on its own",
         [](MainWindowView &window) -> QWidget * {
             window.notices()->setSaveProblem(
                 QStringLiteral("“Ledger.md” could not be saved: there is no space left on the device that holds "
                                "it. Free some space; the next edit tries again."));
             return window.notices()->saveProblemBanner();
         },
         [](QWidget *notice) { QTest::mouseClick(notice->findChild<QToolButton *>(), Qt::LeftButton); }},
        {"an offer to open a vault",
         [](MainWindowView &window) -> QWidget * {
             window.notices()->offerVault(QStringLiteral("Open a vault to save notes into it."), [] {});
             return window.notices()->vaultOfferBanner();
         },
         [](QWidget *notice) { QTest::mouseClick(notice->findChild<QToolButton *>(), Qt::LeftButton); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = readyWindow();
        // As narrow as the split goes: a notice over the content would lie
        // over both pane bars' buttons.
        window->resize(760, 700);
        HighlightingTextView *text = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return window->editorCoordinator() && (text = window->editorCoordinator()->textView());
        }));
        ASSERT_TRUE(waitUntil([&] { return window->contentRow()->isVisible() && text->isVisible(); }));
        const QRect rowBefore = placeIn(window->contentRow(), *window);

        QWidget *notice = c.show(*window);
        ASSERT_TRUE(notice);
        ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
        QCoreApplication::processEvents();
        const QRect covered = placeIn(notice, *window);
        EXPECT_TRUE(waitUntil([&] { return placeIn(window->contentRow(), *window).top() >= covered.bottom(); }));
        // Centred, and its whole message read.
        EXPECT_LE(qAbs(covered.center().x() - window->rect().center().x()), 1);
        for (QLabel *label : notice->findChildren<QLabel *>()) {
            if (label->wordWrap() && label->isVisible()) {
                EXPECT_GE(label->height(), qMin(label->heightForWidth(label->width()), label->maximumHeight()))
                    << label->text().toStdString();
            }
        }
        for (QAbstractButton *button : window->contentRow()->findChildren<QAbstractButton *>()) {
            if (button->isVisible()) {
                EXPECT_FALSE(placeIn(button, *window).intersects(covered))
                    << button->objectName().toStdString() << " " << button->toolTip().toStdString();
            }
        }
        EXPECT_FALSE(placeIn(text->viewport(), *window).intersects(covered));
        // Still so while it stays.
        QTest::qWait(WindowNotices::VaultNotificationMs + 500);
        ASSERT_TRUE(notice->isVisible());
        EXPECT_FALSE(placeIn(text->viewport(), *window).intersects(placeIn(notice, *window)));

        c.answer(notice);
        EXPECT_TRUE(waitUntil([&] { return placeIn(window->contentRow(), *window) == rowBefore; }));
        EXPECT_FALSE(window->noticeRow()->isVisible());
    }
}

// The toasts that stay until answered (an image to resize, a folder to give
// access to, an export done) take a row of their own above the status bar,
// one under another: they hide no line of the editor or the preview, and the
// panes take the room back when they go.
TEST(WindowNoticesTest, ToastsThatStayTakeARowAboveTheStatusBar)
{
    auto window = readyWindow();
    HighlightingTextView *text = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return window->editorCoordinator() && (text = window->editorCoordinator()->textView()) && text->isVisible();
    }));
    ASSERT_TRUE(waitUntil([&] { return window->contentRow()->isVisible(); }));
    const QRect rowBefore = placeIn(window->contentRow(), *window);

    DocumentViewModel *model = window->viewModel();
    model->setShowImageResizeSuggestion(true);
    model->setShowFolderAccessNotification(true);
    model->setLastExportedPath(QStringLiteral("/tmp/Ledger.pdf"));
    model->setShowExportSuccessAlert(true);
    const auto toasts = [&] {
        WindowNotices *notices = window->notices();
        return QList<QWidget *>{notices->imageResizeToast(), notices->folderAccessToast(), notices->exportSuccessToast()};
    };
    ASSERT_TRUE(waitUntil([&] {
        const QList<QWidget *> shown = toasts();
        return std::all_of(shown.cbegin(), shown.cend(), [](QWidget *toast) { return toast && toast->isVisible(); });
    }));
    QWidget *row = window->bottomNoticeRow();
    ASSERT_TRUE(waitUntil([&] { return placeIn(window->contentRow(), *window).bottom() < placeIn(row, *window).top(); }));
    int above = placeIn(row, *window).top();
    for (QWidget *toast : toasts()) {
        const QRect place = placeIn(toast, *window);
        EXPECT_GT(place.top(), above) << toast->metaObject()->className();
        above = place.bottom();
        EXPECT_FALSE(place.intersects(placeIn(text->viewport(), *window))) << toast->metaObject()->className();
        EXPECT_FALSE(place.intersects(placeIn(window->contentRow(), *window))) << toast->metaObject()->className();
    }

    // Answered, each goes; the last one gone, the panes have their room back.
    model->dismissImageResizeSuggestion();
    model->setShowFolderAccessNotification(false);
    model->setShowExportSuccessAlert(false);
    EXPECT_TRUE(waitUntil([&] { return !row->isVisible() && placeIn(window->contentRow(), *window) == rowBefore; }));
}

// News that goes by itself floats over the top of the content instead, and
// leaves the panes where they are.
TEST(WindowNoticesTest, TimedNewsFloatsOverThePanes)
{
    auto window = readyWindow();
    ASSERT_TRUE(waitUntil([&] { return window->contentRow()->isVisible(); }));
    const QRect row = placeIn(window->contentRow(), *window);
    window->showVaultNotification(QStringLiteral("Saved to vault"));
    NotificationBanner *banner = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (banner = window->notices()->vaultBanner()) && banner->isVisible(); }));
    EXPECT_FALSE(window->noticeRow()->isVisible());
    EXPECT_EQ(placeIn(window->contentRow(), *window), row);
    EXPECT_TRUE(row.intersects(placeIn(banner, *window)));
}

// News to be seen stays while its window has not been drawn, however long
// that takes, and goes once clicked away after it was.
TEST(WindowNoticesTest, NewsToBeSeenStaysUntilTheWindowShowedItAndWasClicked)
{
    auto window = std::make_unique<MainWindowView>(MainWindowView::Document{}, WindowSettings{});
    window->resize(1000, 700);
    window->showNotificationUntilSeen(QStringLiteral("Recovered unsaved text"));
    QTest::qWait(WindowNotices::VaultNotificationMs + 500);
    EXPECT_EQ(window->state()->vaultNotification(), QStringLiteral("Recovered unsaved text"));

    window->show();
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->notices()->vaultBanner() && window->notices()->vaultBanner()->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] {
        // Clicks before it was drawn do not count; one after it was does.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(500, 400));
        return !window->state()->vaultNotification();
    }, 10000));
}

// A click on the preview whose page answered too late to open the link: the
// window says so instead of staying silent.
TEST(WindowNoticesTest, AClickThePreviewAnsweredTooLateForIsToldInTheWindow)
{
    auto window = readyWindow();
    PreviewPaneCoordinator *coordinator = window->preview()->coordinator();
    auto *view = window->preview()->findChild<QWebEngineView *>();
    ASSERT_TRUE(view);
    QSignalSpy asked(coordinator->inputGate(), &PreviewInputGate::targetWanted);
    // The test answers what the click landed on, not the preview.
    QObject::disconnect(coordinator->inputGate(), &PreviewInputGate::targetWanted, coordinator, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    QCoreApplication::sendEvent(view, &release);
    // The press is judged before the page hears of it; then the release asks.
    ASSERT_TRUE(waitUntil([&] { return !asked.isEmpty(); }, 20000));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(window->notices()->vaultBanner(), nullptr);

    // The check of the click could not be done in time; the page then asks
    // for the link.
    coordinator->inputGate()->giveUp(asked.constFirst().at(0).value<quint64>());
    bool opened = false;
    coordinator->inputGate()->requestOpen(QUrl(QStringLiteral("https://example.com/")), [&] { opened = true; });
    EXPECT_FALSE(opened);
    ASSERT_NE(window->notices()->vaultBanner(), nullptr);
    EXPECT_TRUE(window->notices()->vaultBanner()->message().contains(QLatin1String("not opened")))
        << window->notices()->vaultBanner()->message().toStdString();
}
