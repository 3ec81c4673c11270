/*
 * Exercises saving a document as PDF, Word or HTML through the view model, with a scripted save
 * panel in place of a real one. A test sets the path the panel will answer with, starts a write,
 * and waits for the exporting flag to drop before it looks at the error, the alert and the file on
 * disk. Where the moment of the engine's answer matters, the PDF engine is swapped for one that
 * holds its replies until the test delivers them. That engine is moved into the model's exports,
 * so the raw pointer a test keeps is valid only while the model lives. The last test opens an
 * exported page in a web engine with all other requests blocked, to show that the file stands
 * alone.
 */
#include "preview/DocumentExports.h"

#include "document/DocumentType.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "export/DOCXGenerating.h"
#include "export/ExportFileWriter.h"
#include "export/PDFExporting.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentViewModel.h"

#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPdfDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

#include <gtest/gtest.h>
#include <zip.h>

#include <cerrno>
#include <unistd.h>

namespace {

// An unopenable file and an empty one both give empty bytes, so a missing export shows up as a
// failed content check in the caller.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Unpacks one entry of an archive held in memory. The result is empty when the archive does not
// open or has no entry of that name, so a caller's contains() check simply fails.
QByteArray zipEntry(const QByteArray &archiveBytes, const char *name)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer: the bytes still belong to archiveBytes, which
    // must outlive the archive opened on them.
    zip_source_t *source = zip_source_buffer_create(archiveBytes.constData(), archiveBytes.size(), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    QByteArray out;
    if (archive) {
        if (zip_file_t *file = zip_fopen(archive, name, 0)) {
            char buffer[4096];
            zip_int64_t n;
            // zip_fread gives the number of bytes read, 0 at the end and -1 on an error, so both
            // of the latter end the loop. An entry of 5000 bytes can arrive as 4096 and then 904.
            while ((n = zip_fread(file, buffer, sizeof buffer)) > 0)
                out.append(buffer, n);
            zip_fclose(file);
        }
        zip_close(archive);
    } else if (source) {
        // A successful open hands the source to the archive, and zip_close then releases it. Only
        // after a failed open is it still ours, so freeing it in both branches would free it
        // twice.
        zip_source_free(source);
    }
    zip_error_fini(&error);
    return out;
}

// An engine that keeps its replies, so the test decides when (and whether)
// each export answers.
class HeldPDFExporter : public PDFExporting
{
public:
    // Returns without answering, so the export stays in progress until the test calls deliver() on
    // the stored reply. The settings are ignored; the tests look at the finished HTML instead.
    void exportToPDF(const QString &html, const ExportSettings &, ExportReply reply) override
    {
        pages.append(html);
        replies.append(reply);
    }
    // Filled in step with replies: pages[i] is the HTML whose answer goes to replies[i].
    QStringList pages;
    QList<ExportReply> replies;
};

// A document model whose save panel answers with `chosenPath` (empty:
// the user cancels) and records what it was asked.
struct Exports
{
    // The chooser installed here captures this, so the object has to stay at one address for as
    // long as its model can ask for a path.
    explicit Exports(const QString &text, const QString &filePath = {})
        : model(std::make_unique<MarkdownParser>(), std::make_unique<HTMLRenderer>())
    {
        if (!filePath.isEmpty())
            model.setDocumentFileURL(QUrl::fromLocalFile(filePath));
        model.updateContent(text);
        model.exports().setSavePathChooser(
            [this](const DocumentExports::SaveRequest &request, const DocumentExports::SaveAnswer &answer) {
                // The path is read when the panel is asked, not when the chooser is installed, so
                // a test may set chosenPath after construction as long as it does so before the
                // write reaches the panel.
                requests.append(request);
                answer(chosenPath);
            });
    }

    // Gives false if the export is still running at the timeout. It relies on the flag being up as
    // soon as a write call returns; otherwise it would succeed at once, before there is a result
    // to check.
    bool waitIdle(int timeoutMs = 60000)
    {
        return waitUntil([this] { return !model.isExporting(); }, timeoutMs);
    }

    DocumentViewModel model;
    QString chosenPath;
    QList<DocumentExports::SaveRequest> requests;
};

} // namespace

class DocumentExportsTest : public ::testing::Test
{
protected:
    // Text direction lives in the shared defaults, so a value left by an earlier test would
    // otherwise carry over into the pages exported here.
    void SetUp() override { UserDefaults::standard().remove(QStringLiteral("textDirection")); }
};

TEST_F(DocumentExportsTest, EachWriteTaskSavesAValidFileUnderTheSuggestedName)
{
    QTemporaryDir dir;
    const QString text = QStringLiteral("# Harbour report\n\nThe tallow ships arrived on Tuesday.\n");

    struct Case
    {
        // A pointer to the member function lets one loop body start all three kinds of export.
        void (DocumentViewModel::*write)();
        QString suffix;
        QString message;
    };
    const Case cases[] = {
        {&DocumentViewModel::writePDF, QStringLiteral("pdf"), QStringLiteral("Choose a location to save the PDF")},
        {&DocumentViewModel::writeDOCX, QStringLiteral("docx"),
         QStringLiteral("Choose a location to save the Word document")},
        {&DocumentViewModel::writeHTML, QStringLiteral("html"),
         QStringLiteral("Choose a location to save the HTML file")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.suffix.toStdString());
        // A new model for each format keeps the counts below independent: one panel request and
        // two flag changes per export, not running totals.
        Exports e(text, dir.filePath(QStringLiteral("notes.md")));
        e.chosenPath = dir.filePath(QStringLiteral("out.") + c.suffix);
        QSignalSpy exporting(&e.model, &DocumentViewModel::isExportingChanged);
        (e.model.*c.write)();
        EXPECT_TRUE(e.model.isExporting());
        ASSERT_TRUE(e.waitIdle());

        EXPECT_FALSE(e.model.exportError()) << e.model.exportError().value_or(QString()).toStdString();
        ASSERT_EQ(e.requests.size(), 1);
        // The suggestion takes the document's base name and swaps the suffix: notes.md becomes
        // notes.pdf, notes.docx or notes.html. The chosen path is out.* instead, which shows that
        // the file goes where the panel answered and not to the suggestion.
        EXPECT_EQ(e.requests[0].fileName, QStringLiteral("notes.") + c.suffix);
        EXPECT_EQ(e.requests[0].message, c.message);
        EXPECT_EQ(e.model.lastExportedPath(), e.chosenPath);
        EXPECT_TRUE(e.model.showExportSuccessAlert());
        // One change when the flag goes up and one when it comes down.
        EXPECT_EQ(exporting.size(), 2);

        const QByteArray bytes = readFile(e.chosenPath);
        if (c.suffix == u"pdf") {
            // Declared before the PDF document so that it is destroyed after it; the document
            // reads from this buffer and does not own it.
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument pdf;
            pdf.load(&buffer);
            ASSERT_EQ(pdf.status(), QPdfDocument::Status::Ready);
            // The text of all pages is joined, so the check does not depend on which page the
            // phrase lands on.
            QString words;
            for (int page = 0; page < pdf.pageCount(); ++page)
                words += pdf.getAllText(page).text();
            EXPECT_TRUE(words.contains(QStringLiteral("tallow ships"))) << words.toStdString();
        } else if (c.suffix == u"docx") {
            // A .docx file is a zip archive whose body text sits in this entry. It has to be
            // unpacked first, since compressed text cannot be searched for in the raw bytes.
            EXPECT_TRUE(zipEntry(bytes, "word/document.xml").contains("tallow ships"));
        } else {
            EXPECT_TRUE(bytes.contains("The tallow ships arrived"));
            EXPECT_TRUE(bytes.startsWith("<!DOCTYPE html>"));
        }
    }
}

TEST_F(DocumentExportsTest, CancelledPanelWritesNothingAndReportsNothing)
{
    QTemporaryDir dir;
    Exports e(QStringLiteral("Just words\n"));
    // An empty path is the panel's way of saying the user cancelled. That counts as neither
    // failure nor success: the panel was asked once, but no error, alert or last path may follow.
    e.chosenPath.clear();
    e.model.writeHTML();
    ASSERT_TRUE(e.waitIdle());
    EXPECT_EQ(e.requests.size(), 1);
    EXPECT_FALSE(e.model.exportError());
    EXPECT_FALSE(e.model.showExportSuccessAlert());
    EXPECT_TRUE(e.model.lastExportedPath().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(DocumentExportsTest, WithoutAWindowToAskInNothingIsWritten)
{
    Exports e(QStringLiteral("Words\n"));
    // Replaces the chooser the helper installed with an empty function. The export must still come
    // to an end, or the wait below would run into its timeout.
    e.model.exports().setSavePathChooser({});
    e.model.writeHTML();
    ASSERT_TRUE(e.waitIdle());
    EXPECT_FALSE(e.model.exportError());
    EXPECT_FALSE(e.model.showExportSuccessAlert());
}

TEST_F(DocumentExportsTest, PDFOfAnHTMLDocumentIsRefusedWithoutAPanel)
{
    Exports e(QStringLiteral("<!DOCTYPE html>\n<html><body><p>Hi</p></body></html>\n"));
    // A usable path is set on purpose: if the panel were asked, it would answer, and the request
    // list would no longer be empty.
    e.chosenPath = QStringLiteral("/tmp/never.pdf");
    e.model.overrideDocumentType(DocumentType::html);
    e.model.writePDF();
    // Checked without waiting, because the refusal has to be complete by the time writePDF
    // returns.
    EXPECT_FALSE(e.model.isExporting());
    EXPECT_TRUE(e.requests.isEmpty());
    EXPECT_EQ(e.model.exportError().value_or(QString()),
              QStringLiteral("HTML documents cannot be exported to PDF. Use 'Open in Browser' to view and print."));
}

TEST_F(DocumentExportsTest, AFailedWriteReportsAndLeavesWhatWasThere)
{
    QTemporaryDir dir;
    // A folder that does not exist: nothing can be written there.
    {
        Exports e(QStringLiteral("Words\n"));
        // The parent folder is never created, and the export is expected to report that instead of
        // making the folder itself.
        e.chosenPath = dir.filePath(QStringLiteral("missing/out.html"));
        e.model.writeHTML();
        ASSERT_TRUE(e.waitIdle());
        EXPECT_EQ(e.model.exportError().value_or(QString()),
                  QStringLiteral("Failed to write file to ") + e.chosenPath);
        EXPECT_FALSE(e.model.showExportSuccessAlert());
        EXPECT_FALSE(QFile::exists(e.chosenPath));
    }
    // The target is a folder with a file in it: the folder and its file stay.
    {
        const QString target = dir.filePath(QStringLiteral("taken.html"));
        ASSERT_TRUE(QDir().mkpath(target));
        QFile inner(target + QStringLiteral("/keep.txt"));
        ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
        inner.write("kept");
        inner.close();
        Exports e(QStringLiteral("Words\n"));
        e.chosenPath = target;
        e.model.writeHTML();
        ASSERT_TRUE(e.waitIdle());
        EXPECT_TRUE(e.model.exportError().has_value());
        EXPECT_EQ(readFile(target + QStringLiteral("/keep.txt")), QByteArray("kept"));
        // Only plain files directly in the temporary folder are counted. The target taken.html is
        // a folder, so it does not count and the expected number is 0.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0) << "no temporary file is left behind";
    }
    // A folder the user may not write to: the existing export stays intact.
    // (Root writes anywhere, so this part only runs for other users.)
    if (geteuid() != 0) {
        const QString folder = dir.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + QStringLiteral("/report.html");
        QFile existing(target);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old export");
        existing.close();
        // Read and execute without write: the folder can be entered and its file read, but no
        // entry can be created, renamed or removed in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        Exports e(QStringLiteral("Words\n"));
        e.chosenPath = target;
        e.model.writeHTML();
        ASSERT_TRUE(e.waitIdle());
        // Write permission comes back before the checks, since the temporary folder cannot be
        // cleaned up while this one refuses deletions.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(e.model.exportError().value_or(QString()), QStringLiteral("Access denied to ") + target);
        EXPECT_EQ(readFile(target), QByteArray("old export"));
    }
}

TEST_F(DocumentExportsTest, SavingOverAnExistingFileReplacesIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.html"));
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old export");
    existing.close();
    Exports e(QStringLiteral("Fresh words\n"));
    e.chosenPath = target;
    e.model.writeHTML();
    ASSERT_TRUE(e.waitIdle());
    EXPECT_FALSE(e.model.exportError());
    EXPECT_TRUE(readFile(target).contains("Fresh words"));
}

// Maps system error numbers to user messages without doing any export. Permission and read-only
// errors name the path, a full disk or quota does not, and anything else, including 0 for no known
// error number, falls back to the general write message.
TEST(ExportFileWriterTest, WriteErrorsByErrorNumber)
{
    const QString path = QStringLiteral("/some folder/out.pdf");
    const std::pair<int, QString> cases[] = {
        {EACCES, QStringLiteral("Access denied to /some folder/out.pdf")},
        {EPERM, QStringLiteral("Access denied to /some folder/out.pdf")},
        {EROFS, QStringLiteral("Access denied to /some folder/out.pdf")},
        {ENOSPC, QStringLiteral("Insufficient disk space for export")},
        {EDQUOT, QStringLiteral("Insufficient disk space for export")},
        {EIO, QStringLiteral("Failed to write file to /some folder/out.pdf")},
        {0, QStringLiteral("Failed to write file to /some folder/out.pdf")},
    };
    for (const auto &[error, text] : cases)
        EXPECT_EQ(ExportFileWriter::errorForWrite(error, path).errorDescription(), text) << error;
}

TEST_F(DocumentExportsTest, ClosingTheWindowMidExportStopsItQuietly)
{
    QTemporaryDir dir;
    auto e = std::make_unique<Exports>(QStringLiteral("Words\n"));
    auto held = std::make_unique<HeldPDFExporter>();
    // Taken before the move below empties the smart pointer; from then on the exports own the
    // engine.
    HeldPDFExporter *engine = held.get();
    e->model.exports().setPDFExporter(std::move(held));
    e->chosenPath = dir.filePath(QStringLiteral("out.pdf"));
    e->model.writePDF();
    // The engine is not necessarily called within writePDF, so the test waits until the request
    // has arrived before touching the reply.
    ASSERT_TRUE(waitUntil([engine] { return !engine->replies.isEmpty(); }, 30000));
    const ExportCancelToken token = engine->replies.first().cancelToken();
    EXPECT_FALSE(token.isCancelled());

    // The engine is owned by the exports, so its replies are copied out first.
    const QList<ExportReply> replies = engine->replies;
    // Destroys the model together with its exports and the engine. From here on engine dangles,
    // and only the copied token and replies may be used.
    e.reset();
    EXPECT_TRUE(token.isCancelled());
    // An answer that comes after the owner is gone must be ignored. Running the event loop
    // afterwards gives any queued work its chance to write the file before its absence is checked.
    replies.first().deliver(QByteArray("%PDF-1.4 late"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
}

TEST_F(DocumentExportsTest, OverlappingExportsKeepTheFlagUpUntilTheLastEnds)
{
    QTemporaryDir dir;
    Exports e(QStringLiteral("Words\n"));
    auto held = std::make_unique<HeldPDFExporter>();
    HeldPDFExporter *engine = held.get();
    e.model.exports().setPDFExporter(std::move(held));
    e.chosenPath = dir.filePath(QStringLiteral("out.pdf"));
    e.model.writePDF();
    e.model.writePDF();
    // Both exports have to be waiting in the engine before either is answered; otherwise they
    // would run one after the other and not overlap.
    ASSERT_TRUE(waitUntil([engine] { return engine->replies.size() == 2; }, 30000));

    engine->replies[0].deliver(QByteArray("%PDF-1.4 first"));
    // The first export has got as far as the save panel, while the second still waits for its
    // engine. The flag must therefore stay up whether or not the first has finished.
    ASSERT_TRUE(waitUntil([&] { return e.requests.size() == 1; }));
    EXPECT_TRUE(e.model.isExporting());

    engine->replies[1].deliver(ExportError::pdfGenerationFailed(QStringLiteral("no pages")));
    ASSERT_TRUE(e.waitIdle());
    // The first export's outcome must not hide the failure of the second, which ends last.
    EXPECT_EQ(e.model.exportError().value_or(QString()), QStringLiteral("PDF generation failed: no pages"));
}

TEST_F(DocumentExportsTest, PDFPageFollowsTheWindowThemeAndDirectionNotTheStoredSettings)
{
    UserDefaults::standard().setValue(QStringLiteral("textDirection"), QStringLiteral("rtl"));
    Exports e(QStringLiteral("Words\n"));
    ExportSettings stored = e.model.exportSettings();
    stored.themeId = QStringLiteral("some-other-theme");
    // The opposite of the rtl value in the defaults, so the direction found in the page tells
    // which of the two sources was used.
    stored.textDirection = TextDirection::ltr;
    e.model.setExportSettings(stored);
    auto held = std::make_unique<HeldPDFExporter>();
    HeldPDFExporter *engine = held.get();
    e.model.exports().setPDFExporter(std::move(held));
    e.model.writePDF();
    ASSERT_TRUE(waitUntil([engine] { return !engine->replies.isEmpty(); }, 30000));
    EXPECT_TRUE(engine->pages.first().contains(QStringLiteral("dir=\"rtl\"")));
    // The window's values apply to the exported page only; the settings the user stored must come
    // through the export unchanged.
    EXPECT_EQ(e.model.exportSettings(), stored);
    // Cleared here as well, because SetUp clears it only before tests of this fixture.
    UserDefaults::standard().remove(QStringLiteral("textDirection"));
}

namespace {

// Lets the page itself load and blocks every other request.
class OnlyThePage : public QWebEngineUrlRequestInterceptor
{
public:
    explicit OnlyThePage(QUrl page)
        : m_page(std::move(page))
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // The comparison is for the exact address, so even another file in the page's own folder
        // is blocked. Each address is recorded first, so that a failing test can name what the
        // page asked for.
        if (info.requestUrl() != m_page) {
            blocked.append(info.requestUrl());
            info.block(true);
        }
    }
    QList<QUrl> blocked;

private:
    QUrl m_page;
};

} // namespace

TEST_F(DocumentExportsTest, StandaloneHTMLOpensOfflineAnywhereWithItsFormulaAndDiagram)
{
    QTemporaryDir dir;
    Exports e(QStringLiteral("# Sums\n\n$$\\sum_{i=1}^{n} i$$\n\n```mermaid\ngraph TD\n  A-->B\n```\n"));
    e.chosenPath = dir.filePath(QStringLiteral("made/page.html"));
    // The folder has to exist beforehand, since an export into a missing folder fails.
    QDir().mkpath(dir.filePath(QStringLiteral("made")));
    e.model.writeHTML();
    ASSERT_TRUE(e.waitIdle());
    ASSERT_FALSE(e.model.exportError()) << e.model.exportError().value_or(QString()).toStdString();
    const QByteArray bytes = readFile(e.chosenPath);
    EXPECT_FALSE(bytes.contains("file://")) << "no reference to the program's files";

    // Opening a copy from another folder shows that the page does not depend on where it was first
    // saved.
    const QString copy = dir.filePath(QStringLiteral("elsewhere/page.html"));
    QDir().mkpath(dir.filePath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::copy(e.chosenPath, copy));

    const QUrl pageUrl = QUrl::fromLocalFile(copy);
    // Locals are destroyed in reverse order: first the page, then the interceptor, then the
    // profile. Qt WebEngine needs a page to be gone before its profile.
    QWebEngineProfile profile;
    OnlyThePage interceptor(pageUrl);
    profile.setUrlRequestInterceptor(&interceptor);
    QWebEnginePage page(&profile);
    bool loaded = false;
    // A failed load leaves the flag false, so it ends in the timeout below and is not taken for a
    // loaded page.
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    page.load(pageUrl);
    // A fresh profile starts its own page process: on a busy machine that alone
    // can take most of a minute.
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 180000));

    // Turns the asynchronous script call into a blocking one. The result is shared with the
    // callback because an answer may come after the 20-second wait has given up and this function
    // has returned. A timeout gives an invalid QVariant, which reads as false, so the polling
    // loops below just ask again.
    const auto evaluate = [&page](const QString &script) {
        auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
        page.runJavaScript(script, [result](const QVariant &value) { *result = {true, value}; });
        waitUntil([&] { return result->first; }, 20000);
        return result->second;
    };
    // Polled, because the page's scripts may still be drawing the formula and the diagram after
    // loadFinished.
    EXPECT_TRUE(waitUntil([&] { return evaluate(QStringLiteral("!!document.querySelector('.katex')")).toBool(); },
                          30000));
    EXPECT_TRUE(waitUntil([&] { return evaluate(QStringLiteral("!!document.querySelector('.mermaid svg, svg[id^=mermaid]')")).toBool(); },
                          30000));
    // The formula's own fonts came with the page.
    EXPECT_TRUE(waitUntil([&] {
        return evaluate(QStringLiteral("document.fonts.check('16px KaTeX_Main')")).toBool();
    }, 30000));
    // The message is built only when the expectation fails, which means the list has an entry, so
    // first() is not called on an empty list.
    EXPECT_TRUE(interceptor.blocked.isEmpty()) << interceptor.blocked.first().toString().toStdString();
}
