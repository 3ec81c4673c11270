// The editor and preview panes and the window's life: what each pane is
// given, the scroll sync, the PDF rule, the type chip, reloads, the first
// appearance, saves, the key-window test and the untitled title.
#include "window/MainWindowView.h"

#include "document/SaveNotificationDebouncer.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "editor/MarkdownInsertItem.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/TextTrim.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "vault/VaultManager.h"
#include "window/ContentRow.h"
#include "window/DocumentTypeSuggestionChip.h"
#include "window/EditorPane.h"
#include "window/MainWindowModifiers.h"
#include "window/PaneLayout.h"
#include "window/PreviewPane.h"
#include "window/SlotHost.h"
#include "window/WindowState.h"

#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

std::unique_ptr<MainWindowView> shownWindow(const MainWindowView::Document &document = {},
                                            const WindowSettings &settings = {})
{
    auto window = std::make_unique<MainWindowView>(document, settings);
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(waitUntil([&] { return window->editorCoordinator() != nullptr; }));
    return window;
}

// A user's edit: the editor's whole text replaced as one change.
void typeText(MainWindowView &window, const QString &text)
{
    window.editorCoordinator()->replaceText({0, std::numeric_limits<int>::max()}, text);
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Two documents as tabs of one top-level window, as the shell holds them.
struct TwoTabs
{
    QTabWidget tabs;
    MainWindowView *first;
    MainWindowView *second;

    TwoTabs(const MainWindowView::Document &a, const MainWindowView::Document &b)
        : first(new MainWindowView(a, WindowSettings{}))
        , second(new MainWindowView(b, WindowSettings{}))
    {
        tabs.addTab(first, QStringLiteral("1"));
        tabs.addTab(second, QStringLiteral("2"));
        tabs.resize(1200, 800);
        tabs.setCurrentWidget(second);
        tabs.show();
        tabs.activateWindow();
        EXPECT_TRUE(waitUntil([&] { return tabs.isActiveWindow() && second->editorCoordinator(); }));
        // The hidden tab builds its editor when first shown.
        tabs.setCurrentWidget(first);
        EXPECT_TRUE(waitUntil([&] { return first->editorCoordinator() != nullptr; }));
        tabs.setCurrentWidget(second);
    }
};

} // namespace

TEST(EditorPaneTest, HighlightLanguageByTypeAndFile)
{
    const struct
    {
        DocumentType type;
        QString file;
        QString language;
    } cases[] = {
        {DocumentType::markdown, QStringLiteral("/d/notes.md"), QStringLiteral("markdown")},
        {DocumentType::markdown, {}, QStringLiteral("markdown")},
        {DocumentType::html, QStringLiteral("/d/page.html"), QStringLiteral("xml")},
        {DocumentType::html, {}, QStringLiteral("xml")},
        {DocumentType::code, QStringLiteral("/d/main.py"), QStringLiteral("python")},
        {DocumentType::code, QStringLiteral("/d/MAIN.PY"), QStringLiteral("python")},
        {DocumentType::code, QStringLiteral("/d/data.unknownext"), QStringLiteral("plaintext")},
        {DocumentType::code, QStringLiteral("/d/Makefile"), QStringLiteral("plaintext")},
        {DocumentType::code, {}, QStringLiteral("plaintext")},
        {DocumentType::plainText, QStringLiteral("/d/a.txt"), QStringLiteral("plaintext")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EditorPane::highlightLanguage(c.type, c.file), c.language) << c.file.toStdString();
}

TEST(EditorPaneTest, TheEditorIsColouredInTheLanguageOfItsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.py"));
    ASSERT_TRUE(writeFile(path, "print(1)\n"));
    auto window = shownWindow({path, QStringLiteral("print(1)\n")});
    EXPECT_EQ(window->editor()->configuration().highlightLanguage, QStringLiteral("python"));
    // Choosing another type recolours the text.
    window->viewModel()->overrideDocumentType(DocumentType::markdown);
    EXPECT_EQ(window->editor()->configuration().highlightLanguage, QStringLiteral("markdown"));
}

TEST(EditorPaneTest, ScrollSyncTable)
{
    using Sync = EditorPane::ScrollSync;
    EXPECT_EQ(EditorPane::scrollSync(false, false), Sync::none);
    EXPECT_EQ(EditorPane::scrollSync(false, true), Sync::none);
    EXPECT_EQ(EditorPane::scrollSync(true, false), Sync::byFraction);
    EXPECT_EQ(EditorPane::scrollSync(true, true), Sync::bySourceLine);

    // Without a preview coordinator the editor's reports go nowhere.
    auto window = shownWindow({{}, QStringLiteral("# A\n\ntext\n")});
    window->state()->setPreviewCoordinator(nullptr);
    window->editor()->callbacks().onScrollChanged(0.5);
    window->editor()->callbacks().onVisibleLineChanged(3);
}

TEST(EditorPaneTest, TemplatePickerRule)
{
    const struct
    {
        QString text;
        bool hasFile;
        bool focus;
        bool shown;
    } cases[] = {
        {{}, false, false, true},
        {QStringLiteral("  \n\t\n "), false, false, true},
        {QStringLiteral("   x"), false, false, false},
        {{}, true, false, false},
        {{}, false, true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EditorPane::showsTemplatePicker(isBlank(c.text), c.hasFile, c.focus), c.shown)
            << c.text.toStdString();
    EXPECT_FALSE(EditorPane::showsTemplatePicker(true, false, false, true)) << "set aside";

    // In the window: the slot shows over a blank untitled editor and goes
    // with the first character, and with focus mode.
    auto window = shownWindow();
    auto *picker = new QWidget;
    window->setTemplatePicker(picker);
    SlotHost *host = window->editorPane()->templatePicker();
    EXPECT_TRUE(host->isVisible());
    typeText(*window, QStringLiteral("x"));
    EXPECT_FALSE(host->isVisible());
    // Emptied after holding something, the text gets the cards back; line
    // ends the editor keeps in marks of its own are white space too.
    typeText(*window, QStringLiteral(" \r\n\r\u2029 "));
    EXPECT_TRUE(host->isVisible());
    // White space typed while the cards show is the user writing: they go.
    typeText(*window, QStringLiteral(" \n"));
    EXPECT_FALSE(host->isVisible());
    typeText(*window, QStringLiteral(" \n x"));
    EXPECT_FALSE(host->isVisible());
    typeText(*window, QString());
    EXPECT_TRUE(host->isVisible());
    window->state()->setIsFocusMode(true);
    EXPECT_FALSE(host->isVisible());
}

TEST(EditorPaneTest, PaneBarsAreGoneInFocusModeAndTheSelectionIsReported)
{
    auto window = shownWindow({{}, QStringLiteral("hello world")});
    window->setEditorPaneBar(new QWidget);
    window->setPreviewPaneBar(new QWidget);
    EXPECT_TRUE(window->editorPane()->paneBar()->isVisible());
    window->state()->setIsFocusMode(true);
    EXPECT_FALSE(window->editorPane()->paneBar()->isVisible());
    EXPECT_FALSE(window->previewPane()->paneBar()->isVisible());
    window->state()->setIsFocusMode(false);
    EXPECT_TRUE(window->previewPane()->paneBar()->isVisible());

    EXPECT_FALSE(window->state()->hasSelection());
    HighlightingTextView *view = window->editorCoordinator()->textView();
    view->selectAll();
    EXPECT_TRUE(window->state()->hasSelection());
    QTextCursor caret = view->textCursor();
    caret.clearSelection();
    view->setTextCursor(caret);
    EXPECT_FALSE(window->state()->hasSelection());
}

TEST(EditorPaneTest, TheUndoPillFollowsTheEditorsHighlightReports)
{
    auto window = shownWindow({{}, QStringLiteral("hello")});
    MarkdownEditorCoordinator *coordinator = window->editorCoordinator();
    ASSERT_TRUE(coordinator->onAIHighlightChanged);
    coordinator->onAIHighlightChanged(TextRange{0, 0});
    EXPECT_TRUE(window->state()->showAIUndoPill());
    coordinator->onAIHighlightChanged(std::nullopt);
    EXPECT_FALSE(window->state()->showAIUndoPill());
}

TEST(PreviewPaneTest, PDFPagesRule)
{
    const QByteArray pdf("%PDF-1.7 …");
    const struct
    {
        bool on;
        QByteArray data;
        DocumentType type;
        bool pages;
    } cases[] = {
        {true, pdf, DocumentType::markdown, true},
        {true, pdf, DocumentType::plainText, true},
        {true, pdf, DocumentType::code, true},
        {true, pdf, DocumentType::html, false},
        {true, {}, DocumentType::markdown, false},
        {false, pdf, DocumentType::markdown, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PreviewPane::showsPDFPages(c.on, c.data, c.type), c.pages);

    auto window = shownWindow({{}, QStringLiteral("# A")});
    window->state()->setShowPDFPreview(true);
    EXPECT_FALSE(window->previewPane()->currentInputs().showPDFPreview);
    window->state()->setPreviewPDFData(pdf);
    EXPECT_TRUE(window->previewPane()->currentInputs().showPDFPreview);
    EXPECT_EQ(window->previewPane()->currentInputs().pdfData, pdf);
    // Switching the preview off drops the bytes at once.
    window->state()->setShowPDFPreview(false);
    EXPECT_TRUE(window->state()->previewPDFData().isEmpty());
}

TEST(PreviewPaneTest, TheChipOffersTheLookalikeTypeAndAClickSwitches)
{
    auto window = shownWindow({{}, QStringLiteral("plain words\n")});
    DocumentViewModel *model = window->viewModel();
    model->overrideDocumentType(DocumentType::plainText);
    DocumentTypeSuggestionChip *chip = window->previewPane()->suggestionChip();
    EXPECT_FALSE(chip->isVisible());

    typeText(*window, QStringLiteral("# Heading\n\nplain words\n"));
    ASSERT_TRUE(waitUntil([&] { return chip->isVisible(); }, 10000));
    EXPECT_EQ(chip->suggestedType(), DocumentType::markdown);
    EXPECT_EQ(chip->accessibleName(), QStringLiteral("Content looks like Markdown — tap to switch"));
    // Below where the pane bar sits, centred.
    EXPECT_EQ(chip->y(), 42);
    EXPECT_NEAR(chip->geometry().center().x(), window->previewPane()->width() / 2, 1);

    chip->click();
    EXPECT_EQ(model->documentType(), DocumentType::markdown);
    EXPECT_FALSE(chip->isVisible());
}

TEST(PreviewPaneTest, AReloadGivesANewPreviewWhoseCoordinatorScrollSyncUses)
{
    QString text;
    for (int i = 1; i <= 400; ++i)
        text += QStringLiteral("Paragraph %1 of a long page.\n\n").arg(i);
    auto window = shownWindow({{}, text});
    PreviewPaneView *before = window->preview();
    PreviewPaneCoordinator *oldCoordinator = window->state()->previewCoordinator();
    ASSERT_EQ(oldCoordinator, before->coordinator());

    window->state()->setPreviewReloadTrigger(window->state()->previewReloadTrigger() + 1);
    PreviewPaneView *after = window->preview();
    ASSERT_NE(after, before);
    PreviewPaneCoordinator *coordinator = window->state()->previewCoordinator();
    EXPECT_EQ(coordinator, after->coordinator());

    // The editor's scroll reaches the new page.
    ASSERT_TRUE(waitUntil([&] { return coordinator->hasLoadedInitialContent() && !coordinator->isLoadingContent(); },
                          20000));
    double scrollY = -1;
    const auto readScroll = [&] {
        after->webView()->page()->runJavaScript(QStringLiteral("window.scrollY"),
                                                [&](const QVariant &value) { scrollY = value.toDouble(); });
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            window->editor()->callbacks().onScrollChanged(1.0);
            readScroll();
            QCoreApplication::processEvents();
            return scrollY > 0;
        },
        20000));
}

TEST(WindowLifeTest, ABlankDocumentOpensInSplitView)
{
    WindowSettings editorOnly;
    editorOnly.viewModeRawValue = QStringLiteral("editor");
    auto blank = shownWindow({{}, QStringLiteral("  \n")}, editorOnly);
    EXPECT_EQ(blank->state()->viewMode(), ViewMode::split);
    auto written = shownWindow({{}, QStringLiteral("# Notes")}, editorOnly);
    EXPECT_EQ(written->state()->viewMode(), ViewMode::editorOnly);
}

TEST(WindowLifeTest, AWindowThatAppearsWithThePDFPreviewOnAsksForItOnce)
{
    WindowSettings withPDF;
    withPDF.showPDFPreview = true;
    auto window = std::make_unique<MainWindowView>(MainWindowView::Document{{}, QStringLiteral("# A")}, withPDF);
    QSignalSpy now(window->modifiers(), &MainWindowModifiers::previewPDFRequested);
    QSignalSpy later(window->modifiers(), &MainWindowModifiers::previewPDFRegenerationRequested);
    window->show();
    EXPECT_EQ(now.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return now.count() == 1; }));
    // A text change asks for the debounced regeneration.
    ASSERT_TRUE(waitUntil([&] { return window->editorCoordinator() != nullptr; }));
    typeText(*window, QStringLiteral("# AB"));
    EXPECT_EQ(later.count(), 1);
}

TEST(WindowLifeTest, ASaveClearsOnlyTheSavedWindowAndOnlyWithoutALaterEdit)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.md"));
    const QString b = dir.filePath(QStringLiteral("b.md"));
    ASSERT_TRUE(writeFile(a, "a"));
    ASSERT_TRUE(writeFile(b, "b"));
    TwoTabs tabs({a, QStringLiteral("a")}, {b, QStringLiteral("b")});
    typeText(*tabs.first, QStringLiteral("a1"));
    typeText(*tabs.second, QStringLiteral("b1"));

    ASSERT_TRUE(tabs.second->save());
    SaveNotificationDebouncer::shared().flush();
    EXPECT_FALSE(tabs.second->state()->hasUnsavedChanges());
    EXPECT_TRUE(tabs.first->state()->hasUnsavedChanges());
    EXPECT_TRUE(tabs.first->isWindowModified());

    // An edit after the written bytes keeps the mark when the notification
    // for the write comes in.
    ASSERT_TRUE(tabs.second->save());
    typeText(*tabs.second, QStringLiteral("b2"));
    SaveNotificationDebouncer::shared().flush();
    EXPECT_TRUE(tabs.second->state()->hasUnsavedChanges());
    // A notification for another file changes nothing.
    NotificationCenter::defaultCenter().post(Notifications::documentDidSave, QStringList{dir.filePath("c.md")});
    EXPECT_TRUE(tabs.second->state()->hasUnsavedChanges());
}

TEST(WindowLifeTest, TheEditedMarkFollowsTheUnsavedChanges)
{
    auto window = shownWindow({{}, QStringLiteral("x")});
    EXPECT_FALSE(window->isWindowModified());
    typeText(*window, QStringLiteral("xy"));
    EXPECT_TRUE(window->isWindowModified());
    window->state()->setHasUnsavedChanges(false);
    EXPECT_FALSE(window->isWindowModified());
    // Never typed in: closing asks nothing.
    auto fresh = shownWindow();
    EXPECT_TRUE(fresh->settleUnsavedChanges());
}

TEST(WindowLifeTest, NotificationsForTheKeyWindowReachOnlyTheShownTab)
{
    TwoTabs tabs({{}, QString()}, {{}, QString()});
    NotificationCenter::defaultCenter().post(Notifications::insertMarkdown,
                                             QVariant::fromValue(MarkdownInsertItem::bold));
    EXPECT_FALSE(tabs.second->text().isEmpty());
    EXPECT_TRUE(tabs.first->text().isEmpty());
    EXPECT_TRUE(tabs.second->modifiers()->editorIsInKeyWindow());
    EXPECT_FALSE(tabs.first->modifiers()->editorIsInKeyWindow());

    tabs.tabs.setCurrentWidget(tabs.first);
    NotificationCenter::defaultCenter().post(Notifications::insertMarkdown,
                                             QVariant::fromValue(MarkdownInsertItem::italic));
    EXPECT_FALSE(tabs.first->text().isEmpty());
}

TEST(WindowLifeTest, AnUntitledTabTakesItsOwnFirstHeadingAsTitle)
{
    TwoTabs tabs({{}, QString()}, {{}, QString()});
    // The background tab is typed in while the other one is shown.
    typeText(*tabs.first, QStringLiteral("# Shopping list\n\nmilk\n"));
    EXPECT_EQ(tabs.first->documentTitle(), QStringLiteral("Shopping list"));
    EXPECT_TRUE(tabs.first->windowTitle().startsWith(QStringLiteral("Shopping list")));
    EXPECT_EQ(tabs.second->documentTitle(), QStringLiteral("Untitled"));

    // A window that opens with text gets its title without any edit.
    auto restored = shownWindow({{}, QStringLiteral("# Restored\n")});
    EXPECT_TRUE(waitUntil([&] { return restored->windowTitle().startsWith(QStringLiteral("Restored")); }));
}

// Opening the outline and the side column in a window too narrow for all
// of them leaves the window as wide as it is: the preview gives way first,
// so the columns asked for show beside the editor, which keeps its room
// inside the row; widened, the window shows the preview again.
TEST(WindowLifeTest, ColumnsThatDoNotFitGiveWayInsteadOfWideningTheWindow)
{
    auto window = shownWindow({QString(), QStringLiteral("# Narrow\n\ntext\n")});
    window->resize(960, 800);
    ContentRow *row = window->contentRow();
    ASSERT_TRUE(waitUntil([&] { return row->width() < 1285; })) << row->width();
    window->state()->setShowOutlineSidebar(true);
    window->state()->setShowSidebar(true);
    QCoreApplication::processEvents();
    EXPECT_LE(window->width(), 960);
    const PaneLayout layout = row->currentLayout();
    EXPECT_TRUE(layout.hasLeadingSideColumn() || layout.hasTrailingSideColumn());
    EXPECT_EQ(layout.hasOutline(), row->width() >= 898);
    EXPECT_FALSE(layout.hasPreview());
    ASSERT_TRUE(waitUntil([&] { return row->sideColumn()->isVisible() && !window->previewPane()->isVisible(); }));
    const QRect editor = window->editorPane()->geometry();
    EXPECT_GE(editor.width(), int(PaneLayout::narrowestPaneWidth));
    EXPECT_LE(editor.right(), row->width());
    EXPECT_FALSE(editor.intersects(row->sideColumn()->geometry()));

    window->resize(1700, 800);
    EXPECT_TRUE(waitUntil([&] {
        const PaneLayout wide = row->currentLayout();
        return wide.hasOutline() && wide.hasPreview() && (wide.hasLeadingSideColumn() || wide.hasTrailingSideColumn());
    }));
}

// A document above the live-preview size says in one line that its preview
// waits; typing leaves the page as it was, a save and ↻ bring the edits in,
// and a document back under the size follows its edits again. The limit is
// made small: the same rule on a few kilobytes, without laying out megabytes.
TEST(PreviewPaneTest, ALargeDocumentsPreviewSaysItWaitsAndCatchesUpOnReload)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.md"));
    QString text = QStringLiteral("# Large\n\n");
    for (int line = 0; line < 100; ++line)
        text += QStringLiteral("Paragraph %1 of a long document.\n\n").arg(line);
    text += QStringLiteral("End");
    ASSERT_TRUE(writeFile(path, text.toUtf8()));
    auto window = shownWindow({path, text});
    DocumentViewModel *model = window->viewModel();
    model->setLivePreviewLimit(text.size() / 2);
    ASSERT_TRUE(waitUntil([&] { return model->renderedHTML().contains(QStringLiteral(">End<")); }, 60000));
    PreviewPane *pane = window->previewPane();
    QLabel *notice = pane->pausedNotice();
    // Seen: shown and not under the page (a reload puts a new page in).
    const auto noticeIsSeen = [&] {
        return notice->isVisible() && pane->childAt(notice->geometry().center()) == notice;
    };
    ASSERT_TRUE(waitUntil(noticeIsSeen));
    EXPECT_EQ(notice->text(), QStringLiteral("Live preview paused for large documents — ↻ to refresh"));

    HighlightingTextView *editor = window->editor()->textView();
    const auto typeAtEnd = [&](const QString &typed) {
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, typed);
        // Nothing waits to render and nothing renders: the page stays as it was.
        EXPECT_FALSE(model->hasPendingRender());
        EXPECT_FALSE(model->isRendering());
    };
    const auto shows = [&](const QString &end) {
        return waitUntil([&] { return model->renderedHTML().contains(end); }, 60000);
    };

    typeAtEnd(QStringLiteral(" typed"));
    EXPECT_FALSE(model->renderedHTML().contains(QStringLiteral("End typed")));
    ASSERT_TRUE(window->save());
    EXPECT_TRUE(shows(QStringLiteral("End typed<")));

    typeAtEnd(QStringLiteral(" again"));
    EXPECT_FALSE(model->renderedHTML().contains(QStringLiteral("End typed again")));
    window->state()->setPreviewReloadTrigger(window->state()->previewReloadTrigger() + 1);
    EXPECT_TRUE(shows(QStringLiteral("End typed again<")));
    EXPECT_TRUE(noticeIsSeen());

    // Cut down under the limit: after ↻ the notice goes and edits show again.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Short"));
    window->state()->setPreviewReloadTrigger(window->state()->previewReloadTrigger() + 1);
    EXPECT_TRUE(shows(QStringLiteral(">Short<")));
    EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); }));
    QTest::keyClicks(editor, QStringLiteral(" text"));
    EXPECT_TRUE(shows(QStringLiteral(">Short text<")));
}

// A note whose own styles the preview leaves out, because it comes to embed
// another note, says so in one line above the page: when the embed is typed
// in with real keys, and when an Insert ▸ style item goes into a note that
// embeds already. The line stays while that holds, without coming again for
// each key, and goes when the embed goes.
TEST(PreviewPaneTest, ANoteWhoseStylesAreLeftOutSaysSoOnceAboveThePage)
{
    QTemporaryDir folder;
    const QString root = QDir(folder.path()).canonicalPath();
    ASSERT_TRUE(writeFile(root + QStringLiteral("/Inner.md"), "# Inner\n\nInner words.\n"));
    const QString path = root + QStringLiteral("/Host.md");
    const QString text = QStringLiteral("# Host\n\n<span style=\"color: rgb(200, 0, 0)\">Red line</span>\n\nEnd");
    ASSERT_TRUE(writeFile(path, text.toUtf8()));
    struct VaultClosedAtEnd
    {
        ~VaultClosedAtEnd() { VaultManager::shared().closeVault(); }
    } closedAtEnd;
    VaultManager::shared().openVault(QUrl::fromLocalFile(root));
    ASSERT_TRUE(waitUntil([] { return !VaultManager::shared().isScanning(); }, 60000));

    auto window = shownWindow({path, text});
    DocumentViewModel *model = window->viewModel();
    PreviewPane *pane = window->previewPane();
    QLabel *notice = pane->stylesLeftOutNotice();
    const auto shows = [&](const QString &words) {
        return waitUntil([&] { return model->renderedHTML().contains(words); }, 60000);
    };
    ASSERT_TRUE(shows(QStringLiteral("rgb(200, 0, 0)")));
    EXPECT_FALSE(notice->isVisible());
    QSignalSpy changes(model, &DocumentViewModel::documentStylesLeftOutChanged);

    HighlightingTextView *editor = window->editor()->textView();
    // Keys as typed, a line feed by the Return key.
    const auto type = [editor](const QString &keys) {
        const QStringList lines = keys.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(editor, Qt::Key_Return);
            QTest::keyClicks(editor, lines.at(i));
        }
    };
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    type(QStringLiteral("\n\n![[Inner]]"));
    ASSERT_TRUE(window->text().endsWith(QStringLiteral("End\n\n![[Inner]]"))) << window->text().toStdString();
    ASSERT_TRUE(shows(QStringLiteral("Inner words")));
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }));
    EXPECT_FALSE(model->renderedHTML().contains(QStringLiteral("rgb(200, 0, 0)")));
    EXPECT_EQ(notice->text(), QStringLiteral("This note's own styles are not applied because it embeds another note."));
    // A line of its own above the page: it hides none of it.
    EXPECT_LE(notice->geometry().bottom(), pane->webPreview()->geometry().top());
    EXPECT_GT(notice->geometry().height(), 0);

    // More keys while it holds: the line stays as it was.
    type(QStringLiteral("\n\nMore words"));
    ASSERT_TRUE(shows(QStringLiteral("More words")));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(changes.size(), 1);

    // The embed taken out: the line goes, the colour comes back.
    QTextCursor embed = editor->document()->find(QStringLiteral("![[Inner]]"));
    ASSERT_FALSE(embed.isNull());
    editor->setTextCursor(embed);
    QTest::keyClick(editor, Qt::Key_Backspace);
    ASSERT_TRUE(shows(QStringLiteral("rgb(200, 0, 0)")));
    EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); }));
    EXPECT_EQ(changes.size(), 2);

    // A note that embeds and has no styles of its own says nothing, until an
    // Insert ▸ style item gives it one.
    editor->selectAll();
    type(QStringLiteral("![[Inner]]\n\nPlain words"));
    ASSERT_TRUE(shows(QStringLiteral("Plain words")));
    ASSERT_TRUE(shows(QStringLiteral("Inner words")));
    EXPECT_FALSE(notice->isVisible());
    editor->moveCursor(QTextCursor::Start);
    NotificationCenter::defaultCenter().post(Notifications::insertMarkdown,
                                             QVariant::fromValue(MarkdownInsertItem::cssRedText));
    ASSERT_TRUE(window->text().startsWith(QStringLiteral("<span style=\"color: red;\">"))) << window->text().toStdString();
    EXPECT_TRUE(waitUntil([&] { return notice->isVisible(); }, 60000));
    // A text that now starts like HTML gets the chip that offers that type:
    // over the page, below the line.
    DocumentTypeSuggestionChip *chip = pane->suggestionChip();
    ASSERT_TRUE(waitUntil([&] { return chip->isVisible(); }, 60000));
    EXPECT_FALSE(chip->geometry().intersects(notice->geometry()));
}
