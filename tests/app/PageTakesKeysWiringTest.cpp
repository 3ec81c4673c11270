// A click into the preview's page beside the editor gives the page the keys,
// as a click into any text does, and so does choosing Preview Only: the keys
// that scroll a page scroll it, and no letter typed there reaches the note.
// Real clicks and keys through the X server, on a display with a window
// manager (ctest's PageTakesKeysUnderWindowManager); skipped elsewhere.
#include "chrome/PreviewToolbar.h"
#include "preview/PdfPreviewController.h"
#include "preview/PreviewPaneView.h"
#include "style/FocusMark.h"
#include "style/PaneToolbarButton.h"
#include "window/EditorPane.h"
#include "window/PreviewPane.h"
#include "window/WindowState.h"

#include "UnderWindowManager.h"

#include <QFocusFrame>
#include <QKeyEvent>
#include <QPdfView>
#include <QScrollBar>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace {

using namespace UnderWindowManager;

// Tells when the program has taken in a key typed through the X server, so
// the test looks at what the key did without waiting a set time.
class KeysTakenIn : public QObject
{
public:
    KeysTakenIn() { qApp->installEventFilter(this); }
    ~KeysTakenIn() override { qApp->removeEventFilter(this); }
    const QStringList &texts() const { return m_texts; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && event->spontaneous() && watched->isWindowType())
            m_texts.append(static_cast<QKeyEvent *>(event)->text());
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList m_texts;
};

// The controls a ring showed on, from its making on: the ring is a focus
// frame that shows as it is put round a control.
class RingsShown : public QObject
{
public:
    RingsShown() { qApp->installEventFilter(this); }
    ~RingsShown() override { qApp->removeEventFilter(this); }
    const QStringList &controls() const { return m_controls; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *frame = qobject_cast<QFocusFrame *>(watched); frame && frame->widget())
                m_controls.append(describe(frame->widget()));
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList m_controls;
};

// Whether the page itself says it has the keys: the web engine takes them
// in a moment after its widget does, and drops keys that come before.
bool pageHasTheKeys(QWebEngineView *web)
{
    auto answer = std::make_shared<std::optional<bool>>();
    web->page()->runJavaScript(QStringLiteral("document.hasFocus()"), QWebEngineScript::ApplicationWorld,
                               [answer](const QVariant &focused) { *answer = focused.toBool(); });
    return waitFor([&] { return answer->has_value(); }) && **answer;
}

QByteArray longNote()
{
    QByteArray note = "# A note of several pages\n";
    for (int paragraph = 1; paragraph <= 60; ++paragraph)
        note += "\nParagraph " + QByteArray::number(paragraph)
                + " has words enough to fill a line or two of a page, and then some more words.\n";
    return note;
}

} // namespace

TEST(PageTakesKeysWiringTest, AClickInThePDFPreviewGivesItTheKeys)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's PageTakesKeysUnderWindowManager)";
    NoteWindow w(longNote());
    ASSERT_NE(w.view, nullptr);
    w.clickAtEndOfFirstLine();
    ASSERT_TRUE(waitFor([&] { return w.view->previewPane()->isVisible(); }));

    // The preview bar's PDF Preview button (the bar is built anew as the
    // page's type is known).
    PDFPreviewToggle *toggle = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (PDFPreviewToggle *shown : w.view->findChildren<PDFPreviewToggle *>())
            if (shown->isVisible())
                toggle = shown;
        return toggle != nullptr;
    })) << "no PDF Preview button shows in a window of " << w.window->width() << " × " << w.window->height();
    click(toggle);
    ASSERT_TRUE(waitFor([&] { return w.view->state()->showPDFPreview(); })) << "the click turns the PDF preview on";
    PdfPreviewController *pdf = w.view->previewPane()->webPreview()->pdfPreview();
    QPdfView *pages = nullptr;
    // The page is printed to PDF first, the slowest step of all here: with
    // many web engines at work beside it, it can take longer than the usual
    // deadline, which is for the window's own steps.
    ASSERT_TRUE(waitUntil([&] {
        pages = w.view->previewPane()->webPreview()->findChild<QPdfView *>();
        return pdf->isPDFMode() && pdf->shownPageCount() > 1 && pages && pages->isVisible()
               && pages->verticalScrollBar()->maximum() > 0;
    }, 4 * deadlineMs)) << "the PDF preview shows the note's pages: in PDF mode " << pdf->isPDFMode() << ", as a grid "
        << pdf->pdfGridLayout() << ", " << pdf->shownPageCount() << " pages shown, the view "
        << (pages ? (pages->isVisible() ? "shown" : "hidden") : "not made");
    const QString text = w.view->text();
    const int caret = w.text()->textCursor().position();

    QWidget *page = pages->viewport();
    clickAt(page->mapToGlobal(page->rect().center()));
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() != w.text(); }))
        << "the keys stay with the editor after the click in the PDF page";
    EXPECT_TRUE(QApplication::focusWidget() == pages || pages->isAncestorOf(QApplication::focusWidget()))
        << "the keys went to " << describe(QApplication::focusWidget()).toStdString();

    QScrollBar *scroll = pages->verticalScrollBar();
    const int top = scroll->value();
    press(QStringLiteral("Page_Down"));
    ASSERT_TRUE(waitFor([&] { return scroll->value() > top; })) << "PageDown scrolls the PDF";
    const int once = scroll->value();
    press(QStringLiteral("Page_Down"));
    ASSERT_TRUE(waitFor([&] { return scroll->value() > once; })) << "and again";

    KeysTakenIn keys;
    type(QStringLiteral("P2"));
    ASSERT_TRUE(waitFor([&] { return keys.texts().contains(QStringLiteral("2")); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.view->text(), text) << "a letter typed in the PDF reached the note";
    EXPECT_EQ(w.text()->textCursor().position(), caret) << "the editor's caret moved";
}

// Preview Only chosen while the editor fills the row (by its key or the
// toolbar's button): the page shows alone with the keys, PageDown scrolls it,
// and no ring shows, as no Tab moved the keys.
TEST(PageTakesKeysWiringTest, PreviewOnlyChosenFromAMaximisedEditorGivesThePageTheKeys)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's PageTakesKeysUnderWindowManager)";
    const struct
    {
        const char *name;
        std::function<void(NoteWindow &)> choose;
    } choices[] = {
        {"Ctrl+3", [](NoteWindow &) { press(QStringLiteral("ctrl+3")); }},
        {"the toolbar's Preview button",
         [](NoteWindow &w) { click(paneBarButtonWithTipStarting(w, QStringLiteral("Preview ("))); }},
    };
    for (const auto &choice : choices) {
        SCOPED_TRACE(choice.name);
        // The ring as the program draws it, for this window's time.
        FocusMark mark;
        NoteWindow w(longNote());
        ASSERT_NE(w.view, nullptr);
        w.clickAtEndOfFirstLine();
        QWebEngineView *web = w.view->previewPane()->webPreview()->webView();
        ASSERT_TRUE(waitFor([&] { return web->isVisible() && web->page()->contentsSize().height() > 2 * web->height(); }))
            << "the note's page shows beside the editor";
        click(paneBarButtonWithTip(w, QStringLiteral("Maximize editor")));
        ASSERT_TRUE(waitFor([&] { return w.view->state()->isEditorMaximized() && !web->isVisible(); }));
        ASSERT_TRUE(w.text()->hasFocus());

        RingsShown rings;
        choice.choose(w);
        ASSERT_TRUE(waitFor([&] { return w.view->editorPane()->isHidden() && web->isVisible(); }))
            << "the preview shows alone";
        EXPECT_TRUE(waitFor([&] { return web->focusProxy() && web->focusProxy()->hasFocus(); }))
            << "the keys went to " << describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(waitFor([&] { return pageHasTheKeys(web); })) << "the page does not take the keys";
        // The page takes its place anew a moment after it widens to the
        // row, which can take a first PageDown back: PageDown again, until
        // one holds.
        const qreal top = web->page()->scrollPosition().y();
        bool scrolled = false;
        for (int tries = 0; tries < 8 && !scrolled; ++tries) {
            press(QStringLiteral("Page_Down"));
            scrolled = waitUntil([&] { return web->page()->scrollPosition().y() > top; }, deadlineMs / 8);
        }
        EXPECT_TRUE(scrolled) << "PageDown does not scroll the page; the keys are with "
                              << describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(rings.controls().isEmpty()) << "a ring showed on "
                                               << rings.controls().join(QStringLiteral(", ")).toStdString();
    }
}
