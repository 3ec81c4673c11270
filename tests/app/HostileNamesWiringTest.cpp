// A vault whose notes and folders are named as an attacker would name them:
// markup, "&", a line break, a right-to-left override, a very long name,
// Qt's mark of unsaved changes. Every surface that names a file is shown,
// then every widget of the program is walked: no label, tool tip, tab, menu
// item, button, list row or window title may draw a name as rich text, show
// it escaped, or take a keyboard shortcut from it.
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "platform/OutsideText.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentViewModel.h"
#include "vault/VaultManager.h"
#include "vault/sidebar/BacklinksSection.h"
#include "vault/sidebar/VaultFileListView.h"
#include "vault/sidebar/VaultSidebarView.h"
#include "vault/switcher/QuickSwitcherView.h"
#include "window/MainWindowView.h"
#include "window/NoticeViews.h"
#include "window/OutlineSidebar.h"
#include "window/QuickSwitcherHost.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"
#include "window/WindowActions.h"
#include "window/WindowNotices.h"
#include "window/WindowOutline.h"
#include "window/WindowState.h"

#include "SharedVaultClosedAtEnd.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The notes, by path in the vault. Each links to the one the window shows
// last, so that all of them are its backlinks.
const QString shownLast = QStringLiteral("&File <b>bold.md");
const QString markedTitle = QStringLiteral("title [*] mark.md");
const QStringList notePaths{
    QStringLiteral("<img width=1400 height=800 src=x>.md"),
    QStringLiteral("<font size=7 color=red>RED BIG NAME.md"),
    QStringLiteral("Q&A notes.md"),
    QStringLiteral("line\nbreak <i>x.md"),
    QStringLiteral("\u202Eevil <u>rtl.md"),
    QStringLiteral("<s>") + QStringLiteral("long&name ").repeated(20) + QStringLiteral(".md"),
    QStringLiteral("<em>folder & co/inner <tt>note.md"),
    markedTitle,
    shownLast,
};

// Pieces of the names (and of the last note's headings) that a widget
// reading markup would draw as markup.
const QStringList markup{
    QStringLiteral("<img width=1400 height=800 src=x>"), QStringLiteral("<font size=7 color=red>"),
    QStringLiteral("<i>x"), QStringLiteral("<u>rtl"), QStringLiteral("<s>long"), QStringLiteral("<em>folder"),
    QStringLiteral("<tt>note"), QStringLiteral("<b>bold"), QStringLiteral("<big>Heading"),
};
// Pieces in which a widget reading mnemonics would take "&" for a shortcut.
const QStringList ampersands{
    QStringLiteral("Q&A notes"), QStringLiteral("&File <b>"), QStringLiteral("long&name"),
    QStringLiteral("folder & co"),
};
// Qt's mark of unsaved changes in a window title.
const QString titleMark = QStringLiteral("title [*]");

bool writeNote(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// What is wrong with the widgets' texts, one line each.
class Audit
{
public:
    QStringList faults;
    // How many of the texts looked at name a note (in whatever form).
    int naming = 0;

    // `text` shown by something that reads it as rich text when `rich`.
    void richOrPlain(const QString &where, const QString &text, bool rich)
    {
        count(text);
        for (const QString &piece : markup + ampersands) {
            if (rich && piece.contains(QLatin1Char('<')) && text.contains(piece))
                fault(where, QStringLiteral("draws markup"), text);
            if (!rich && text.contains(piece.toHtmlEscaped()) && piece.toHtmlEscaped() != piece)
                fault(where, QStringLiteral("shows character references"), text);
        }
    }
    void toolTip(const QString &where, const QString &tip) { richOrPlain(where, tip, Qt::mightBeRichText(tip)); }
    // `text` shown by something that reads "&" as a mnemonic.
    void mnemonic(const QString &where, const QString &text)
    {
        count(text);
        for (const QString &piece : ampersands) {
            if (text.contains(piece) && !text.contains(mnemonicSafe(piece)))
                fault(where, QStringLiteral("takes a shortcut"), text);
        }
    }
    // `text` shown by something that reads "&" as it stands.
    void literal(const QString &where, const QString &text)
    {
        for (const QString &piece : ampersands) {
            if (text.contains(mnemonicSafe(piece)))
                fault(where, QStringLiteral("shows a doubled &"), text);
        }
    }

    void widget(QWidget *widget)
    {
        const QString where = QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ')
                              + widget->objectName();
        toolTip(where + QStringLiteral(" tool tip"), widget->toolTip());
        if (widget->isWindow() && widget->windowTitle().contains(titleMark)
            && !widget->windowTitle().contains(plainWindowTitle(titleMark)))
            fault(where, QStringLiteral("reads [*] as the unsaved mark"), widget->windowTitle());
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            const bool rich = label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            richOrPlain(where, label->text(), rich);
            if (label->buddy())
                mnemonic(where, label->text());
            else
                literal(where, label->text());
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            mnemonic(where, button->text());
        if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                mnemonic(where + QStringLiteral(" tab"), tabs->tabText(i));
                toolTip(where + QStringLiteral(" tab tool tip"), tabs->tabToolTip(i));
            }
        }
        if (qobject_cast<QMenu *>(widget) || qobject_cast<QMenuBar *>(widget))
            actions(where, widget->actions());
        if (auto *view = qobject_cast<QAbstractItemView *>(widget); view && view->model())
            rows(where, view->model(), {});
    }

private:
    void count(const QString &text)
    {
        for (const QString &piece : markup + ampersands) {
            if (text.contains(piece) || text.contains(piece.toHtmlEscaped()) || text.contains(mnemonicSafe(piece))) {
                ++naming;
                return;
            }
        }
    }

    void fault(const QString &where, const QString &what, const QString &text)
    {
        faults << where + QStringLiteral(": ") + what + QStringLiteral(": ") + text;
    }

    void actions(const QString &where, const QList<QAction *> &actions)
    {
        for (QAction *action : actions) {
            mnemonic(where + QStringLiteral(" item"), action->text());
            // An item without a tip of its own gives its text as one.
            QString implicit = action->text();
            implicit.remove(QStringLiteral("&&")).remove(QLatin1Char('&'));
            if (action->toolTip().remove(QLatin1Char('&')) != implicit)
                toolTip(where + QStringLiteral(" item tool tip"), action->toolTip());
            if (action->menu())
                this->actions(where + QStringLiteral(" > ") + action->text(), action->menu()->actions());
        }
    }

    void rows(const QString &where, const QAbstractItemModel *model, const QModelIndex &parent)
    {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            toolTip(where + QStringLiteral(" row tool tip"), index.data(Qt::ToolTipRole).toString());
            richOrPlain(where + QStringLiteral(" row"), index.data(Qt::DisplayRole).toString(), false);
            rows(where, model, index);
        }
    }
};

QStringList auditAllWidgets()
{
    Audit audit;
    for (QWidget *widget : QApplication::allWidgets())
        audit.widget(widget);
    audit.faults.removeDuplicates();
    return audit.faults;
}

// How many texts of `surface` and the widgets in it name a note.
int namingTexts(QWidget *surface)
{
    Audit audit;
    audit.widget(surface);
    for (QWidget *widget : surface->findChildren<QWidget *>())
        audit.widget(widget);
    return audit.naming;
}

VaultSidebarView *sidebarOf(MainWindowView *view)
{
    return qobject_cast<VaultSidebarView *>(view->sideColumnView()->filesContent()->content());
}

} // namespace

TEST(HostileNamesWiringTest, NoWidgetReadsAFileNameAsMarkupOrAShortcut)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    const QString root = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/Vault");
    QStringList paths;
    for (const QString &note : notePaths) {
        const QByteArray text = note == shownLast
                                    ? "# <big>Heading & more</big>\n\n## Q&A notes\n\nText.\n"
                                    : "# Note\n\nSee [[&File <b>bold]].\n";
        paths << root + QLatin1Char('/') + note;
        ASSERT_TRUE(writeNote(paths.constLast(), text)) << note.toStdString();
    }
    SharedVaultClosedAtEnd closedAtEnd;
    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(root));
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning() && vault.vaultFiles().size() == notePaths.size(); },
                          20000));

    AppDelegate delegate(defaults);
    delegate.setErrorHandler([](const QString &, const QString &) {});
    const auto closeAll = qScopeGuard([&] {
        for (DocumentWindow *open : delegate.windows()) {
            for (MainWindowView *tab : open->views())
                tab->state()->setHasUnsavedChanges(false);
        }
        qDeleteAll(delegate.windows());
        UserDefaults::standard().remove(VaultManager::bookmarkKey);
        UserDefaults::standard().remove(VaultManager::historyKey);
    });
    const QList<MainWindowView *> tabs = delegate.openFiles(paths);
    ASSERT_EQ(tabs.size(), paths.size());
    DocumentWindow *window = delegate.windows().first();
    window->resize(1400, 900);
    window->show();
    window->activateWindow();
    MainWindowView *view = tabs.constLast();
    ASSERT_TRUE(waitUntil([&] { return view->editorCoordinator() != nullptr && view->isVisible(); }));

    // Once a surface shows names, every widget of the program is looked at.
    QStringList faults;
    const auto audit = [&](const char *surface, QWidget *shown) {
        ASSERT_NE(shown, nullptr) << surface;
        EXPECT_GT(namingTexts(shown), 0) << surface << " shows no name";
        for (const QString &fault : auditAllWidgets())
            faults << QString::fromLatin1(surface) + QStringLiteral(" — ") + fault;
    };

    // The tabs, the window's title, the status bar's path, the menus with
    // File ▸ Open Recent.
    QMenu *recent = nullptr;
    for (QAction *action : window->menuBar()->actions()) {
        if (!action->menu())
            continue;
        Q_EMIT action->menu()->aboutToShow();
        for (QAction *item : action->menu()->actions()) {
            if (!item->menu())
                continue;
            Q_EMIT item->menu()->aboutToShow();
            if (item->text().contains(QStringLiteral("Recent")) && action->text() == QStringLiteral("&File"))
                recent = item->menu();
        }
    }
    audit("window", window);
    audit("open recent", recent);

    // The vault's files, every folder open, and the shown note's backlinks.
    view->sideColumn()->showSideColumn(SideColumnController::filesTab);
    VaultSidebarView *sidebar = sidebarOf(view);
    ASSERT_NE(sidebar, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sidebar->isVisible() && sidebar->isShowingVault(); }));
    sidebar->fileList()->expandAll();
    audit("vault files", sidebar->fileList());
    ASSERT_TRUE(waitUntil([&] { return namingTexts(sidebar->backlinksSection()) > 0; }));
    audit("backlinks", sidebar->backlinksSection());

    // The vault's search.
    sidebar->setSearchText(QStringLiteral("note"));
    EXPECT_TRUE(waitUntil([&] { return !sidebar->isSearching() && !sidebar->searchResults().isEmpty(); }, 20000));
    audit("search", sidebar);
    sidebar->setSearchText(QString());

    // The outline of the shown note.
    view->windowActions()->toggleOutline();
    ASSERT_TRUE(waitUntil([&] { return view->outline()->sidebar() && view->outline()->sidebar()->isVisible(); }));
    audit("outline", view->outline()->sidebar());

    // The quick switcher, listing every note.
    view->quickSwitcher()->toggleQuickSwitcher();
    ASSERT_TRUE(waitUntil([&] { return view->quickSwitcher()->view() != nullptr; }));
    audit("quick switcher", view->quickSwitcher()->view());
    view->quickSwitcher()->toggleQuickSwitcher();

    // A notice naming a file: the export's toast.
    view->viewModel()->setLastExportedPath(root + QStringLiteral("/<img width=1400 height=800 src=x>.pdf"));
    view->viewModel()->setShowExportSuccessAlert(true);
    ASSERT_TRUE(waitUntil([&] { return view->notices()->exportSuccessToast() != nullptr; }));
    audit("export notice", view->notices()->exportSuccessToast());

    // A title that holds Qt's mark of unsaved changes.
    window->tabs()->setCurrentWidget(tabs.at(paths.indexOf(root + QLatin1Char('/') + markedTitle)));
    ASSERT_TRUE(waitUntil([&] { return window->windowTitle().contains(QStringLiteral("title")); }));
    audit("window title", window);

    for (const QString &fault : std::as_const(faults))
        ADD_FAILURE() << fault.toStdString();

}
