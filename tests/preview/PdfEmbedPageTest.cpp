// A PDF embedded in a note (![[paper.pdf]]) shows its pages as pictures that
// our scheme draws from the PDF beside the document, and from nowhere else.
#include "preview/MarkdownPageRender.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPageScripts.h"
#include "preview/PreviewPaneView.h"

#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "platform/PdfPageImages.h"
#include "vault/VaultManager.h"

#include "PageEvaluation.h"
#include "PdfTestSupport.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The attributes of every img tag of the page, by name.
QList<QMap<QString, QString>> imagesOf(const QString &html)
{
    static const QRegularExpression tag(QStringLiteral("<img\\b([^>]*)>"));
    static const QRegularExpression attribute(QStringLiteral("([a-z-]+)=\"([^\"]*)\""));
    QList<QMap<QString, QString>> images;
    for (auto tags = tag.globalMatch(html); tags.hasNext();) {
        QMap<QString, QString> attributes;
        const QString inside = tags.next().captured(1);
        for (auto it = attribute.globalMatch(inside); it.hasNext();) {
            const QRegularExpressionMatch a = it.next();
            attributes.insert(a.captured(1), a.captured(2));
        }
        images.append(attributes);
    }
    return images;
}

class PdfEmbedPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vaultDir.isValid() && outsideDir.isValid());
        vault = QDir(vaultDir.path()).canonicalPath();
        outside = QDir(outsideDir.path()).canonicalPath();
        const QByteArray pdf = makeTestPdf({QSizeF(612, 792), QSizeF(792, 612), QSizeF(612, 792)});
        ASSERT_TRUE(writeFile(vault + QStringLiteral("/paper.pdf"), pdf));
        // A name with characters of markup and of addresses.
        ASSERT_TRUE(writeFile(vault + QStringLiteral("/R&D notes?#2.pdf"), pdf));
        ASSERT_TRUE(writeFile(outside + QStringLiteral("/secret.pdf"), pdf));
        ASSERT_TRUE(QFile::link(outside + QStringLiteral("/secret.pdf"), vault + QStringLiteral("/linked.pdf")));
        VaultManager &shared = VaultManager::shared();
        shared.openVault(QUrl::fromLocalFile(vault));
        ASSERT_TRUE(waitUntil([&] { return !shared.isScanning() && shared.vaultFiles().size() >= 2; }, 20000));
    }

    void TearDown() override { VaultManager::shared().closeVault(); }

    QString previewPage(const QString &markdown) const { return notePage(markdown, vault); }

    // The note's preview in a shown pane, once its page has loaded; none
    // when it did not load.
    std::unique_ptr<PreviewPaneView> shownNote(const QString &markdown) const
    {
        PreviewPaneView::Inputs inputs;
        inputs.html = previewPage(markdown);
        inputs.documentURL = QUrl::fromLocalFile(vault + QStringLiteral("/note.md"));
        inputs.scrollPastEnd = false;
        auto pane = std::make_unique<PreviewPaneView>(inputs, &VaultManager::shared());
        pane->resize(800, 600);
        pane->show();
        QSignalSpy finished(pane->coordinator(), &PreviewPaneCoordinator::pageLoadFinished);
        if (!waitUntil([&] { return !finished.isEmpty(); }, 60000) || !finished.constFirst().at(0).toBool())
            return nullptr;
        return pane;
    }

    QTemporaryDir vaultDir;
    QTemporaryDir outsideDir;
    QString vault;
    QString outside;
};

} // namespace

TEST_F(PdfEmbedPageTest, EachPageIsAPictureOfTheFileBesideTheDocument)
{
    const QString page = previewPage(QStringLiteral("# Reading\n\n![[paper.pdf]]\n\n![[R&D notes?#2.pdf]]\n"));
    EXPECT_FALSE(page.contains(QLatin1String("<iframe")));
    const QList<QMap<QString, QString>> images = imagesOf(page);
    ASSERT_EQ(images.size(), 6);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QMap<QString, QString> &image = images.at(i);
        // The page names its picture; the page's script fetches it near the view.
        EXPECT_EQ(image.keys(), (QStringList{"alt", "data-page-src", "height", "style", "width"}));
        EXPECT_EQ(QUrl(image.value("data-page-src").replace("&amp;", "&")),
                  PdfPageImages::pageURL(vault + QStringLiteral("/paper.pdf"), i + 1));
        EXPECT_EQ(image.value("alt"), QStringLiteral("paper.pdf, page %1").arg(i + 1));
        // Each placeholder has its page's proportions.
        EXPECT_EQ(image.value("width"), QStringLiteral("1400"));
        EXPECT_EQ(image.value("height"), i == 1 ? QStringLiteral("1082") : QStringLiteral("1812"));
    }
    // The name stays text: escaped in the alt, encoded in the address.
    EXPECT_EQ(images.at(3).keys(), images.at(0).keys());
    EXPECT_EQ(images.at(3).value("alt"), QStringLiteral("R&amp;D notes?#2.pdf, page 1"));
    const QUrl named(images.at(3).value("data-page-src").replace("&amp;", "&"));
    EXPECT_EQ(named, PdfPageImages::pageURL(vault + QStringLiteral("/R&D notes?#2.pdf"), 1));
    EXPECT_EQ(named.path(), vault + QStringLiteral("/R&D notes?#2.pdf"));

    // Printed and exported pages cannot reach the scheme: a card names the PDF.
    MarkdownPageRequest exported;
    exported.text = QStringLiteral("![[paper.pdf]]");
    exported.theme = ThemeManager::defaultTheme();
    exported.documentBaseURL = QUrl::fromLocalFile(vault);
    exported.forBrowser = true;
    const QString standalone = renderMarkdownPage(MarkdownParser(), exported).page;
    EXPECT_TRUE(standalone.contains(QStringLiteral("\U0001F4D5 paper.pdf <span class=\"embed-aside\">(PDF, 3 pages)</span>")));
    EXPECT_TRUE(imagesOf(standalone).isEmpty());
}

TEST_F(PdfEmbedPageTest, ThePreviewShowsAPageAndNothingOutsideTheFolder)
{
    const std::unique_ptr<PreviewPaneView> pane = shownNote(QStringLiteral("# Reading\n\n![[paper.pdf]]\n"));
    ASSERT_TRUE(pane);
    PreviewPaneCoordinator *coordinator = pane->coordinator();

    // The first page, in view, arrives as a picture of the embed's width.
    ASSERT_TRUE(waitUntil(
        [&] {
            return evaluateInPage(coordinator, "(function () { var i = document.querySelector('.embed-pdf img');"
                                               " return !!i && i.complete && i.naturalWidth > 0; })()")
                .toBool();
        },
        60000));
    EXPECT_EQ(evaluateInPage(coordinator, "document.querySelector('.embed-pdf img').naturalWidth").toInt(),
              PdfPageImages::EmbedWidth);

    // Addresses a page could be made to ask for: only a page of a PDF inside
    // the folder comes back.
    const struct
    {
        const char *name;
        QUrl url;
        bool served;
    } asked[] = {
        {"a page inside", PdfPageImages::pageURL(vault + QStringLiteral("/paper.pdf"), 2), true},
        {"a PDF outside", PdfPageImages::pageURL(outside + QStringLiteral("/secret.pdf"), 1), false},
        {"a link to outside", PdfPageImages::pageURL(vault + QStringLiteral("/linked.pdf"), 1), false},
        {"up and out", PdfPageImages::pageURL(vault + QStringLiteral("/../") + QFileInfo(outside).fileName()
                                                  + QStringLiteral("/secret.pdf"), 1),
         false},
        {"no such page", PdfPageImages::pageURL(vault + QStringLiteral("/paper.pdf"), 9), false},
        {"not a page number", QUrl(PdfPageImages::pageURL(vault + QStringLiteral("/paper.pdf"), 1).toString()
                                       .replace(QStringLiteral("=1"), QStringLiteral("=x"))),
         false},
    };
    QJsonArray urls;
    for (const auto &a : asked)
        urls.append(a.url.toString(QUrl::FullyEncoded));
    evaluateInPage(coordinator, "window.__asked = " + QString::fromUtf8(QJsonDocument(urls).toJson(QJsonDocument::Compact))
                                    + ".map(function (u) { var i = new Image(); i.src = u; return i; });");
    ASSERT_TRUE(waitUntil(
        [&] { return evaluateInPage(coordinator, "window.__asked.every(function (i) { return i.complete; })").toBool(); },
        60000));
    const QVariantList widths =
        evaluateInPage(coordinator, "window.__asked.map(function (i) { return i.naturalWidth; })").toList();
    ASSERT_EQ(widths.size(), std::size(asked));
    for (qsizetype i = 0; i < widths.size(); ++i)
        EXPECT_EQ(widths.at(i).toInt() > 0, asked[i].served) << asked[i].name;
}

// A note shown before its vault opens reads its files from its own folder;
// once the vault opens, the embed becomes the PDF's pages, and they are
// drawn from the vault, as after ↻.
TEST_F(PdfEmbedPageTest, AVaultOpenedUnderAShownNoteDrawsItsPdfPages)
{
    VaultManager &shared = VaultManager::shared();
    shared.closeVault();
    ASSERT_TRUE(QDir(vault).mkpath(QStringLiteral("notes")));
    const QString markdown = QStringLiteral("# Reading\n\n![[paper.pdf]]\n");
    PreviewPaneView::Inputs inputs;
    inputs.html = previewPage(markdown);
    ASSERT_TRUE(inputs.html.contains(QLatin1String("(not found)")));
    inputs.documentURL = QUrl::fromLocalFile(vault + QStringLiteral("/notes/note.md"));
    inputs.scrollPastEnd = false;
    PreviewPaneView pane(inputs, &shared);
    pane.resize(800, 600);
    pane.show();
    QSignalSpy finished(pane.coordinator(), &PreviewPaneCoordinator::pageLoadFinished);
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 60000));

    shared.openVault(QUrl::fromLocalFile(vault));
    ASSERT_TRUE(waitUntil([&] { return !shared.isScanning() && shared.vaultFiles().size() >= 2; }, 20000));
    inputs.html = previewPage(markdown);
    ASSERT_TRUE(inputs.html.contains(QLatin1String("embed-pdf")));
    pane.update(inputs);
    EXPECT_TRUE(waitUntil(
        [&] {
            return evaluateInPage(pane.coordinator(),
                                  "(function () { var i = document.querySelector('.embed-pdf img');"
                                  " return !!i && i.complete && i.naturalWidth > 0; })()")
                .toBool();
        },
        60000));
}

TEST_F(PdfEmbedPageTest, ALongPdfFetchesOnlyThePagesNearTheView)
{
    constexpr int Pages = 300;
    ASSERT_TRUE(writeFile(vault + QStringLiteral("/long.pdf"), makeTestPdf(QList<QSizeF>(Pages, QSizeF(612, 792)))));
    const std::unique_ptr<PreviewPaneView> pane = shownNote(QStringLiteral("# Long\n\n![[long.pdf]]\n\nAfter the PDF.\n"));
    ASSERT_TRUE(pane);
    PreviewPaneCoordinator *coordinator = pane->coordinator();

    const auto evaluate = [&](const QString &script) { return evaluateInPage(coordinator, script, 60000); };
    evaluate("window.__pages = document.querySelectorAll('.embed-pdf img');"
             "window.__shown = function (n) { var i = window.__pages[n - 1]; return i.complete && i.naturalWidth > 0; };"
             "window.__asked = function () { var n = []; window.__pages.forEach(function (i, k) {"
             " if (i.hasAttribute('src')) n.push(k + 1); }); return n; };"
             "window.__scrollTo = function (n) { var box = document.querySelector('.embed-pdf');"
             " box.scrollTop += window.__pages[n - 1].getBoundingClientRect().top - box.getBoundingClientRect().top; };");
    ASSERT_EQ(evaluate("window.__pages.length").toInt(), Pages);
    ASSERT_TRUE(waitUntil([&] { return evaluate("window.__shown(1)").toBool(); }, 60000));
    // The box shows about one page: that page and the next are asked for,
    // none further down.
    QVariantList asked = evaluate("window.__asked()").toList();
    EXPECT_GE(asked.size(), 1);
    EXPECT_LE(asked.size(), 3) << asked.size();

    // Scrolled to the middle, the pages there come; those passed over are
    // never asked for.
    evaluate("window.__scrollTo(150)");
    ASSERT_TRUE(waitUntil([&] { return evaluate("window.__shown(150)").toBool(); }, 60000));
    asked = evaluate("window.__asked()").toList();
    EXPECT_LE(asked.size(), 7) << asked.size();
    for (const QVariant &page : asked)
        EXPECT_TRUE(page.toInt() <= 3 || (page.toInt() >= 148 && page.toInt() <= 152)) << page.toInt();

    // The whole page morphed in again, as after an edit the block patch could
    // not take, leaves the pages shown in place.
    const QString morphed = evaluate(PreviewPageScripts::updateBodyCall(coordinator->lastHTML())
                                     + "window.__pages = document.querySelectorAll('.embed-pdf img');"
                                       "String(window.__shown(150))")
                                .toString();
    EXPECT_EQ(morphed, QStringLiteral("true"));

    // Scrolled on before they arrive, pages are let go: every page still
    // asked for is one that arrived or one near the view.
    evaluate("window.__scrollTo(200)");
    ASSERT_TRUE(waitUntil([&] { return evaluate("window.__pages[199].hasAttribute('src')").toBool(); }, 60000));
    evaluate("window.__scrollTo(280)");
    ASSERT_TRUE(waitUntil([&] { return evaluate("window.__shown(280)").toBool(); }, 60000));
    for (const QVariant &page : evaluate("window.__asked()").toList()) {
        const int number = page.toInt();
        EXPECT_TRUE((number >= 278 && number <= 282) || evaluate(QStringLiteral("window.__shown(%1)").arg(number)).toBool())
            << number;
    }
}
