// A preview the user scrolled on their own keeps that place when its page is
// loaded fresh because another program changed the note: in a long note of a
// vault, beside the editor, with another note embedded. Real clicks and keys
// through the X server, on a display with a window manager (ctest's
// PreviewKeepsItsPlaceUnderWindowManager); skipped elsewhere.
#include "preview/PageCurtain.h"
#include "preview/PreviewInputGate.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/PreviewWebPage.h"
#include "vault/VaultManager.h"
#include "window/PreviewPane.h"

#include "SharedVaultClosedAtEnd.h"
#include "UnderWindowManager.h"

#include <QDir>
#include <QSaveFile>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWebEngineView>

#include <cmath>
#include <memory>
#include <utility>

namespace {

using namespace UnderWindowManager;

QByteArray longNote(bool withEmbed)
{
    QByteArray note = "# A long note\n";
    for (int paragraph = 1; paragraph <= 120; ++paragraph) {
        if (paragraph == 60 && withEmbed)
            note += "\n![[Pin]]\n";
        note += "\nParagraph " + QByteArray::number(paragraph)
                + " has words enough to fill a line or two of a page, and then some more words.\n";
    }
    return note;
}

// What the page shows at the top of its view: the first paragraph not
// scrolled past, and how far below the view's top it starts.
QString placeShown(PreviewPaneCoordinator *coordinator)
{
    auto answer = std::make_shared<std::pair<bool, QString>>();
    coordinator->page()->runJavaScript(
        QStringLiteral("(function() { var ps = document.querySelectorAll('article > p');"
                       " for (var i = 0; i < ps.length; i++) { var r = ps[i].getBoundingClientRect();"
                       " if (r.bottom > 0) return ps[i].textContent.split(' has')[0] + ' at ' + Math.round(r.top); }"
                       " return ''; })()"),
        QWebEngineScript::ApplicationWorld, [answer](const QVariant &value) { *answer = {true, value.toString()}; });
    waitFor([&] { return answer->first; });
    return answer->second;
}

} // namespace

TEST(PreviewKeepsItsPlaceWiringTest, AFreshLoadKeepsThePlaceTheUserScrolledThePreviewTo)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's PreviewKeepsItsPlaceUnderWindowManager)";
    SharedVaultClosedAtEnd closedAtEnd;
    NoteWindow w(longNote(true));
    ASSERT_NE(w.view, nullptr);
    {
        QFile pin(w.dir.filePath(QStringLiteral("Pin.md")));
        ASSERT_TRUE(pin.open(QIODevice::WriteOnly));
        pin.write("# Pin\n\nThe pinned note.\n");
    }
    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(w.dir.path()));
    ASSERT_TRUE(waitFor([&] { return !vault.isScanning() && vault.vaultFiles().size() == 2; }));
    w.clickAtEndOfFirstLine();
    ASSERT_TRUE(waitFor([&] { return w.view->previewPane()->isVisible(); }));
    PreviewPaneCoordinator *coordinator = w.view->previewPane()->webPreview()->coordinator();
    const auto pageHas = [&](const QString &words) {
        auto answer = std::make_shared<std::pair<bool, bool>>();
        coordinator->page()->runJavaScript(
            QStringLiteral("document.body.textContent.indexOf('%1') >= 0").arg(words),
            QWebEngineScript::ApplicationWorld, [answer](const QVariant &value) { *answer = {true, value.toBool()}; });
        waitFor([&] { return answer->first; });
        return answer->second;
    };
    ASSERT_TRUE(waitFor([&] { return !coordinator->isLoadingContent() && pageHas(QStringLiteral("The pinned note")); }))
        << "the preview shows the embedded note";

    // The editor scrolled to the note's middle; the preview follows it.
    QScrollBar *editorScroll = w.text()->verticalScrollBar();
    editorScroll->setValue(editorScroll->maximum() / 2);
    ASSERT_TRUE(waitFor([&] { return coordinator->scrollFraction() > 0.3; })) << "the preview follows the editor";

    // Then the preview on its own, further down.
    QWebEngineView *page = w.view->previewPane()->webPreview()->webView();
    ASSERT_TRUE(waitFor([&] { return !coordinator->isLoadingContent() && !coordinator->curtain()->isHeld(); }));
    clickAt(page->mapToGlobal(page->rect().center()));
    ASSERT_TRUE(waitFor([&] { return page->isAncestorOf(QApplication::focusWidget()); }))
        << "the keys went to " << describe(QApplication::focusWidget()).toStdString();
    for (int i = 0; i < 3; ++i) {
        const double before = coordinator->scrollFraction();
        press(QStringLiteral("Page_Down"));
        ASSERT_TRUE(waitFor([&] { return coordinator->scrollFraction() > before; })) << "PageDown " << i + 1;
    }
    QString scrolledTo;
    ASSERT_TRUE(waitFor([&] {
        const QString now = placeShown(coordinator);
        return std::exchange(scrolledTo, now) == now && !now.isEmpty();
    }));

    // Another program writes the note without the embed: it is read again,
    // and its page loaded fresh.
    QSignalSpy loads(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    QSaveFile file(w.dir.filePath(QStringLiteral("note.md")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(longNote(false));
    ASSERT_TRUE(file.commit());
    ASSERT_TRUE(waitFor([&] {
        return !loads.isEmpty() && !coordinator->isLoadingContent() && !coordinator->curtain()->isHeld()
               && !pageHas(QStringLiteral("The pinned note"));
    })) << "the page is loaded fresh without the embed";
    // The same paragraph at the top, as far into it as before (a pixel
    // either way: the page's places are fractions of pixels).
    // The page goes back to its place once loaded: waited for, as the user
    // would see it settle.
    const auto paragraph = [](const QString &place) { return place.section(QStringLiteral(" at "), 0, 0); };
    const auto top = [](const QString &place) { return place.section(QStringLiteral(" at "), 1).toInt(); };
    QString kept;
    waitFor([&] {
        kept = placeShown(coordinator);
        return paragraph(kept) == paragraph(scrolledTo) && std::abs(top(kept) - top(scrolledTo)) <= 2;
    });
    EXPECT_EQ(paragraph(kept), paragraph(scrolledTo)) << "kept at " << kept.toStdString();
    EXPECT_LE(std::abs(top(kept) - top(scrolledTo)), 2) << kept.toStdString() << " for " << scrolledTo.toStdString();
}
