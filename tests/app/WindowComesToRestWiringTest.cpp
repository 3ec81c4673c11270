// The program's windows come to rest at every size: no view of theirs feeds
// its layout back into itself. A window is sized every 2 px across a band of
// widths at three heights, and after each step every widget of the program
// must stop resizing, moving, showing and hiding (ComingToRest counts what
// they do; it reads no clock). A PDF page fitted to its view's width once
// made the view's scroll bar come and go without end in a band of widths,
// and the window stopped drawing.
//
// Offscreen, from 1600 down to 800 px wide: the document window with each
// of its surfaces that fit what they show to their room (the PDF preview of
// each note, with and without the line above it that says the PDF could not
// be made, the PDF preview as a grid of its pages, the preview of a picture
// and of a PDF fitted to its width, the export dialog's page previews and
// thumbnails over the window, the files sidebar on a vault, the AI column,
// slides and flash cards), and the graph's window. On a display with a window manager
// (ctest's WindowComesToRestUnderWindowManager) the window is sized as a user
// sizes it, frame and all; it then still draws what is typed, keeps the
// keyboard while the PDF preview is made again, and quits on Ctrl+Q.
#include "export/ExportError.h"
#include "export/PDFExporting.h"
#include "export_dialog/ExportDialogHost.h"
#include "export_dialog/PDFExportPreviewSheet.h"
#include "export_dialog/PDFPreviewViewModel.h"
#include "presentation/PlayMode.h"
#include "preview/DocumentViewModel.h"
#include "preview/PdfPreviewController.h"
#include "preview/PreviewPaneView.h"
#include "vault/VaultManager.h"
#include "vault/graph/GraphIconButton.h"
#include "vault/graph/GraphWindowController.h"
#include "vault/sidebar/GraphSection.h"
#include "vault/sidebar/VaultSidebarView.h"
#include "window/DocumentAutoSave.h"
#include "window/PDFPreviewFailureNotice.h"
#include "window/PresentationLauncher.h"
#include "window/PreviewPDFGenerator.h"
#include "window/PreviewPane.h"
#include "window/SideColumnController.h"
#include "window/SharedWindowSettings.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"
#include "window/WindowActions.h"

#include "ComingToRest.h"
#include "RepaintProbe.h"
#include "SharedVaultClosedAtEnd.h"
#include "UnderWindowManager.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfView>
#include <QPdfWriter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <ostream>

#include <xcb/xcb.h>

namespace {

using namespace UnderWindowManager;

// Two short paragraphs: one page, mostly empty.
const QByteArray twoParagraphs = "First para.\n\nSecond para.\n";

QByteArray lines(int count)
{
    QByteArray note;
    for (int line = 1; line <= count; ++line)
        note += "Line " + QByteArray::number(line) + " of the note, #tagged and linked to [[Other]]\n";
    return note;
}

// Sizes a window through `resizeTo` to every second width from `widest` down
// to `narrowest` at each height, and asks after each step that it comes to
// rest.
void sweep(const std::function<void(QSize)> &resizeTo, std::initializer_list<int> heights, int widest = 1600,
           int narrowest = 800)
{
    ComingToRest rest;
    for (int height : heights) {
        for (int width = widest; width >= narrowest; width -= 2) {
            resizeTo(QSize(width, height));
            if (::testing::Test::HasFatalFailure())
                return;
            const QString runaway = rest.settle();
            ASSERT_TRUE(runaway.isEmpty()) << "at " << width << " × " << height << ": " << runaway.toStdString();
        }
    }
}

// An engine that never makes the PDF: the one shown stays, and the line
// above it says why.
class FailingExporter : public PDFExporting
{
public:
    void exportToPDF(const QString &, const ExportSettings &, ExportReply reply) override
    {
        reply.deliver(ExportError::webViewLoadFailed(QStringLiteral("Timeout loading content")));
    }
};

QPdfView *pdfView(const NoteWindow &w)
{
    return w.view->previewPane()->findChild<QPdfView *>();
}

// The PDF preview on, by `pressKeys` as a user turns it on, showing its pages.
void showPDFPreview(NoteWindow &w, const std::function<void()> &pressKeys)
{
    PdfPreviewController *pdf = w.view->previewPane()->webPreview()->pdfPreview();
    pressKeys();
    ASSERT_TRUE(waitFor([&] { return pdfView(w) && pdfView(w)->isVisible() && pdf->shownPageCount() > 0; }))
        << "the PDF preview asked " << w.view->state()->showPDFPreview() << ", in PDF mode " << pdf->isPDFMode()
        << ", " << pdf->shownPageCount() << " pages shown";
}

void showFailureLine(NoteWindow &w)
{
    auto *notice = w.view->previewPane()->findChild<PDFPreviewFailureNotice *>();
    ASSERT_NE(notice, nullptr);
    PreviewPDFGenerator *generator = w.view->previewPDFGenerator();
    generator->setPDFExporter(std::make_unique<FailingExporter>());
    generator->generatePreviewPDF();
    ASSERT_TRUE(waitFor([&] { return notice->isVisible(); }));
}

void showSideColumn(NoteWindow &w, const QString &tab)
{
    w.view->sideColumn()->showSideColumn(tab);
    SideColumnView *column = w.view->sideColumnView();
    QWidget *content = (tab == SideColumnController::filesTab ? column->filesContent() : column->aiContent())->content();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(waitFor([&] { return content->isVisible(); }));
}

// The note's folder as a vault of a few notes that tag and link each other,
// so that the sidebar's sections and its graph have rows and nodes.
void openNotesFolderAsVault(NoteWindow &w)
{
    for (const QString &name : {QStringLiteral("Other"), QStringLiteral("Third"), QStringLiteral("Fourth")}) {
        QFile file(w.dir.filePath(name + QStringLiteral(".md")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# " + name.toUtf8() + "\n\n#tagged #" + name.toLower().toUtf8() + " [[note]]\n");
    }
    const qsizetype files =
        QDir(w.dir.path())
            .entryList({QStringLiteral("*.md"), QStringLiteral("*.png"), QStringLiteral("*.pdf")}, QDir::Files)
            .size();
    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(w.dir.path()));
    ASSERT_TRUE(waitFor([&] { return !vault.isScanning() && vault.vaultFiles().size() == files; }));
}

// A picture much wider than the preview and a PDF of one page beside the
// note, for the preview to fit to its width.
void writePictureAndPDF(NoteWindow &w)
{
    QImage wide(2400, 900, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    ASSERT_TRUE(wide.save(w.dir.filePath(QStringLiteral("wide.png"))));
    QPdfWriter pdf(w.dir.filePath(QStringLiteral("pages.pdf")));
    QPainter painter(&pdf);
    painter.drawText(100, 100, QStringLiteral("A page"));
    ASSERT_TRUE(painter.end());
}

void showPreviewOfPictureAndPDF(NoteWindow &w)
{
    ASSERT_NO_FATAL_FAILURE(writePictureAndPDF(w));
    ASSERT_NO_FATAL_FAILURE(openNotesFolderAsVault(w));
    w.text()->setPlainText(QStringLiteral("First para.\n\n![wide](wide.png)\n\n![[pages.pdf]]\n\nSecond para.\n"));
    ASSERT_TRUE(waitFor([&] { return w.view->viewModel()->renderedHTML().contains(QLatin1String("embed-pdf")); }));
}

// The PDF preview as a grid of its pages: a page of pictures in the web view.
void showPDFGrid(NoteWindow &w)
{
    w.view->sharedSettings()->store().setValue(SharedWindowSettings::pdfPreviewGridLayoutKey, true);
    PdfPreviewController *pdf = w.view->previewPane()->webPreview()->pdfPreview();
    QSignalSpy shown(pdf, &PdfPreviewController::gridShown);
    w.view->windowActions()->togglePDFPreview();
    ASSERT_TRUE(waitFor([&] { return shown.count() > 0 && !pdf->isLoadingContent(); }))
        << "shown " << shown.count() << " loading " << pdf->isLoadingContent() << " pdf mode " << pdf->isPDFMode()
        << " grid " << pdf->pdfGridLayout();
}

// The export dialog over the window, its pages made and shown.
void showExportDialog(NoteWindow &w)
{
    WindowActions::dispatch([](WindowActions &actions) { actions.exportDocument(); });
    auto *host = w.view->findChild<ExportDialogHost *>();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(waitFor([&] { return host->sheet() && host->sheet()->isVisible(); }));
    PDFPreviewViewModel *model = host->sheet()->model();
    ASSERT_TRUE(waitFor([&] { return !model->isGenerating() && !model->thumbnails().isEmpty(); }));
}

void startPresentation(NoteWindow &w, PlayMode mode)
{
    WindowActions::dispatch([mode](WindowActions &actions) { actions.startPresentation(mode); });
    PresentationLauncher *presentation = w.view->presentation();
    ASSERT_TRUE(waitFor([&] { return presentation->overlay() && presentation->overlay()->isVisible(); }));
}

// Watches the web views the program shows only to work with a page (print it
// to PDF, draw a diagram): whether one is ever drawn where a screen shows it,
// or takes the keyboard from `window`.
class PageWorkOnScreen : public QObject
{
public:
    explicit PageWorkOnScreen(QWidget &window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
            tookTheKeys = tookTheKeys || (focus && isPageWork(focus));
        });
    }
    ~PageWorkOnScreen() override { qApp->removeEventFilter(this); }

    bool exposed = false;
    bool tookTheKeys = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Expose || !watched->isWindowType())
            return false;
        auto *window = static_cast<QWindow *>(watched);
        if (!window->isExposed() || !isPageWork(window))
            return false;
        for (const QScreen *screen : QGuiApplication::screens())
            exposed = exposed || screen->geometry().intersects(window->geometry());
        return false;
    }

private:
    bool isPageWork(const QWindow *window) const
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == window)
                return top != &m_window && top->inherits("QWebEngineView");
        }
        return false;
    }

    QWidget &m_window;
};

// Another program on the X server that asks for a window's size, as a user
// sizing it asks through the window manager (xdotool's windowsize asks so):
// the window manager sizes the window's frame and the window. Its own
// connection, kept for the whole sweep: starting a tool for each of the
// hundreds of sizes takes longer than the sweep's own work on a busy machine.
class AnotherProgram
{
public:
    AnotherProgram()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~AnotherProgram() { xcb_disconnect(m_connection); }

    bool isConnected() const { return !xcb_connection_has_error(m_connection); }

    bool askToSize(WId window, QSize size)
    {
        const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
        xcb_configure_window(m_connection, xcb_window_t(window), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        return xcb_flush(m_connection) > 0;
    }

private:
    xcb_connection_t *m_connection;
};

enum class Note { twoParagraphs, editorsHeight, manyPages, slides, flashCards };
enum class Surface {
    pdfPreview,
    pdfPreviewUnderFailureLine,
    pdfGrid,
    pictureAndPDF,
    exportDialog,
    filesSidebar,
    aiColumn,
    slides,
    flashCards
};

struct Row
{
    const char *name;
    Note note;
    Surface surface;
};

void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.name;
}

const Row rows[] = {
    {"PDFPreviewOfTwoParagraphs", Note::twoParagraphs, Surface::pdfPreview},
    {"PDFPreviewOfTwoParagraphsUnderTheFailureLine", Note::twoParagraphs, Surface::pdfPreviewUnderFailureLine},
    {"PDFPreviewOfANoteOfTheEditorsHeight", Note::editorsHeight, Surface::pdfPreview},
    {"PDFPreviewOfANoteOfTheEditorsHeightUnderTheFailureLine", Note::editorsHeight,
     Surface::pdfPreviewUnderFailureLine},
    {"PDFPreviewOfANoteOfManyPages", Note::manyPages, Surface::pdfPreview},
    {"PDFPreviewOfANoteOfManyPagesUnderTheFailureLine", Note::manyPages, Surface::pdfPreviewUnderFailureLine},
    {"PDFPreviewAsAGridOfANoteOfTheEditorsHeight", Note::editorsHeight, Surface::pdfGrid},
    {"PreviewOfAPictureAndAPDFFittedToItsWidth", Note::twoParagraphs, Surface::pictureAndPDF},
    {"ExportDialogOfANoteOfManyPages", Note::manyPages, Surface::exportDialog},
    {"FilesSidebarOnAVault", Note::editorsHeight, Surface::filesSidebar},
    {"AIColumn", Note::editorsHeight, Surface::aiColumn},
    {"Slides", Note::slides, Surface::slides},
    {"FlashCards", Note::flashCards, Surface::flashCards},
};

QByteArray noteFor(Note note)
{
    switch (note) {
    case Note::twoParagraphs:
    case Note::editorsHeight: // made to measure once the window shows
        return twoParagraphs;
    case Note::manyPages:
        return lines(400);
    case Note::slides:
        return "# One\n\nThe first slide.\n\n---\n\n# Two\n\n" + lines(30) + "\n---\n\n# Three\n";
    case Note::flashCards:
        return "What is fitted to its width?\n???\nA page.\n\n---\n\nAnd then?\n???\n" + lines(30);
    }
    return {};
}

class WindowComesToRestTest : public ::testing::TestWithParam<Row>
{
};

} // namespace

TEST_P(WindowComesToRestTest, AtEverySize)
{
    const Row row = GetParam();
    SharedVaultClosedAtEnd closedAtEnd;
    NoteWindow w(noteFor(row.note));
    ASSERT_NE(w.view, nullptr);
    w.window->resize(1600, 970);
    ASSERT_TRUE(waitFor([&] { return w.view->editorCoordinator() && w.text()->isVisible(); }));
    if (row.note == Note::editorsHeight) {
        // As many lines as the editor shows at the window's first size: the
        // text ends at the view's bottom edge.
        const int shown = w.text()->viewport()->height() / w.text()->fontMetrics().lineSpacing();
        w.text()->setPlainText(QString::fromUtf8(lines(shown)));
    }
    switch (row.surface) {
    case Surface::pdfPreview:
    case Surface::pdfPreviewUnderFailureLine:
        ASSERT_NO_FATAL_FAILURE(showPDFPreview(w, [&] { w.view->windowActions()->togglePDFPreview(); }));
        if (row.surface == Surface::pdfPreviewUnderFailureLine) {
            ASSERT_NO_FATAL_FAILURE(showFailureLine(w));
        }
        // The pages are not drawn here: drawing them anew at each of a
        // thousand sizes takes minutes and plays no part in the layout (the
        // test under the window manager draws them at the end).
        pdfView(w)->viewport()->setUpdatesEnabled(false);
        break;
    case Surface::pdfGrid:
        ASSERT_NO_FATAL_FAILURE(showPDFGrid(w));
        break;
    case Surface::pictureAndPDF:
        ASSERT_NO_FATAL_FAILURE(showPreviewOfPictureAndPDF(w));
        break;
    case Surface::exportDialog:
        ASSERT_NO_FATAL_FAILURE(showExportDialog(w));
        break;
    case Surface::filesSidebar:
        ASSERT_NO_FATAL_FAILURE(openNotesFolderAsVault(w));
        ASSERT_NO_FATAL_FAILURE(showSideColumn(w, SideColumnController::filesTab));
        break;
    case Surface::aiColumn:
        ASSERT_NO_FATAL_FAILURE(showSideColumn(w, SideColumnController::aiTab));
        break;
    case Surface::slides:
        ASSERT_NO_FATAL_FAILURE(startPresentation(w, PlayMode::slides));
        break;
    case Surface::flashCards:
        ASSERT_NO_FATAL_FAILURE(startPresentation(w, PlayMode::flashCards));
        break;
    }

    sweep([&](QSize size) { w.window->resize(size); }, {970, 850, 700});
}

INSTANTIATE_TEST_SUITE_P(Surfaces, WindowComesToRestTest, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

TEST(GraphWindowComesToRestTest, AtEverySize)
{
    SharedVaultClosedAtEnd closedAtEnd;
    NoteWindow w(lines(3));
    ASSERT_NE(w.view, nullptr);
    ASSERT_NO_FATAL_FAILURE(openNotesFolderAsVault(w));
    ASSERT_NO_FATAL_FAILURE(showSideColumn(w, SideColumnController::filesTab));
    auto *sidebar = qobject_cast<VaultSidebarView *>(w.view->sideColumnView()->filesContent()->content());
    ASSERT_NE(sidebar, nullptr);
    ASSERT_NE(sidebar->graphSection(), nullptr);
    sidebar->graphSection()->openWindowButton()->click();
    GraphWindowController &graphs = GraphWindowController::shared();
    ASSERT_TRUE(waitFor([&] { return graphs.window() && graphs.window()->isVisible(); }));
    QPointer<GraphWindow> graph = graphs.window();

    sweep([&](QSize size) { graph->resize(size); }, {700, 500, 300}, 1000, 400);
    graphs.closeGraphWindow();
}

// The steps of the freeze as a user takes them: a note of two short
// paragraphs beside its PDF preview, the window sized narrower through the
// band where the page's height is near the view's; then typing, the PDF made
// again and Ctrl+Q work as they should.
TEST(WindowComesToRestWiringTest, AWindowSizedAsAUserDoesGoesOnAnsweringKeysAndCtrlQ)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's WindowComesToRestUnderWindowManager)";
    NoteWindow w(twoParagraphs);
    ASSERT_NE(w.view, nullptr);
    ASSERT_TRUE(waitFor([&] { return w.window->isActiveWindow(); }));
    AnotherProgram sizer;
    ASSERT_TRUE(sizer.isConnected());
    const auto resizeTo = [&](QSize size) {
        ASSERT_TRUE(sizer.askToSize(w.window->winId(), size));
        ASSERT_TRUE(waitFor([&] { return w.window->size() == size; }))
            << "asked for " << size.width() << " × " << size.height() << ", the window is " << w.window->width()
            << " × " << w.window->height();
    };
    ASSERT_NO_FATAL_FAILURE(resizeTo(QSize(1600, 970)));
    w.clickAtEndOfFirstLine();
    ASSERT_NO_FATAL_FAILURE(showPDFPreview(w, [] { press(QStringLiteral("ctrl+shift+p")); }));

    // 400 px of widths at each height, around where the page's height meets
    // the view's there; the pages are drawn again only at the end, as in
    // the offscreen sweep (the X server takes many times longer to show a
    // window at each size than an offscreen one, the frame and all).
    pdfView(w)->viewport()->setUpdatesEnabled(false);
    for (const auto &[height, widest] : {std::pair{970, 1600}, std::pair{850, 1400}, std::pair{700, 1200}}) {
        ASSERT_NO_FATAL_FAILURE(sweep(resizeTo, {height}, widest, widest - 400));
    }
    RepaintedRegion pagesDrawn;
    pdfView(w)->viewport()->installEventFilter(&pagesDrawn);
    pdfView(w)->viewport()->setUpdatesEnabled(true);

    // At 1352 × 970, where the page's height meets the view's. The
    // words typed start a new PDF at the next pause; no window of the
    // program takes the keyboard from the document's while it is made.
    ASSERT_NO_FATAL_FAILURE(resizeTo(QSize(1352, 970)));
    EXPECT_TRUE(waitFor([&] { return !pagesDrawn.region.isEmpty(); })) << "the PDF's pages were never drawn";
    w.clickAtEndOfFirstLine();
    PageWorkOnScreen pageWork(*w.window);
    w.view->autoSave()->setPauseMs(DocumentAutoSave::pauseMs);
    QSignalSpy madeAgain(w.view->previewPDFGenerator(), &PreviewPDFGenerator::generationFinished);
    RepaintedRegion drawn;
    w.text()->viewport()->installEventFilter(&drawn);
    type(QStringLiteral(" typed"));
    ASSERT_TRUE(waitFor([&] { return w.text()->document()->firstBlock().text() == QLatin1String("First para. typed"); }));
    const QRect caret = w.text()->cursorRect(QTextCursor(w.text()->document()->firstBlock()));
    const QRect typedLine(0, caret.top(), w.text()->viewport()->width(), caret.height());
    EXPECT_TRUE(waitFor([&] { return drawn.region.intersects(typedLine); })) << "the typed words were never drawn";
    ASSERT_TRUE(waitFor([&] { return madeAgain.count() > 0; }));
    EXPECT_FALSE(pageWork.exposed) << "the page printed to PDF came on screen";
    EXPECT_FALSE(pageWork.tookTheKeys) << "the page printed to PDF took the keyboard";

    // Saved after the pause, as on a desktop (a question about unsaved text
    // would hold the quit).
    ASSERT_TRUE(waitFor([&] { return !w.view->state()->hasUnsavedChanges(); }));
    QPointer<DocumentWindow> window = w.window;
    press(QStringLiteral("ctrl+q"));
    EXPECT_TRUE(waitFor([&] { return window.isNull() || !window->isVisible(); })) << "Ctrl+Q left the window open";
}
