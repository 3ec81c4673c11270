/*
 * Shows recent documents as clickable two-line rows under a collapsible header. RecentsSection
 * turns a list of paths into RecentFileRow widgets, settles for each whether it lies in the open
 * vault, and passes a click on as openRequested with the path. A row paints itself from its path
 * and that fixed flag, so a change of vault makes the section build its rows anew. Two static
 * helpers derive the shown name and the symbol from the path.
 */
#include "vault/sidebar/RecentsSection.h"

#include "platform/Icons.h"
#include "platform/PathSafety.h"
#include "preview/FileManagerReveal.h"
#include "style/StyleKit.h"
#include "vault/VaultManager.h"
#include "vault/sidebar/SidebarStyle.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr int paddingH = 12;
constexpr int paddingV = 4;

// Members are initialised in the order they are declared and the heights are measured from the
// fonts, so the fonts must stay first.
struct RowFonts
{
    QFont name = SidebarStyle::font(12);
    QFont folder = SidebarStyle::font(9);
    int nameHeight = QFontMetrics(name).height();
    int folderHeight = QFontMetrics(folder).height();
};

// Built on the first call and then shared by the rows: fonts and their metrics need a running
// QGuiApplication, which an object built at program start could precede.
const RowFonts &fonts()
{
    static const RowFonts f;
    return f;
}

} // namespace

// The last extension decides, in any letter case: "Plan.v2.MD" shows as "Plan.v2", while
// "notes.txt" and "notes.mdown" keep their whole names.
QString RecentFileRow::displayName(const QString &path)
{
    const QFileInfo info(path);
    const QString ext = info.suffix().toLower();
    if (ext == QLatin1String("md") || ext == QLatin1String("markdown"))
        return info.completeBaseName();
    return info.fileName();
}

// Only the last extension counts, lower-cased: "a.tar.gz" is judged by "gz" and gets the plain
// "doc", as does a name without an extension.
QString RecentFileRow::iconName(const QString &path)
{
    static const QSet<QString> code = {"swift", "py", "js", "ts", "json", "yaml", "yml", "css", "sh", "c",
                                       "cpp",   "h",  "java", "rb", "go", "rs",   "php", "sql", "r"};
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("md") || ext == QLatin1String("markdown") || ext == QLatin1String("mdown"))
        return QStringLiteral("doc.text");
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        return QStringLiteral("globe");
    if (ext == QLatin1String("txt") || ext == QLatin1String("text"))
        return QStringLiteral("doc.plaintext");
    if (code.contains(ext))
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    return QStringLiteral("doc");
}

RecentFileRow::RecentFileRow(const QString &path, bool isInVault, VaultManager &manager, QWidget *parent)
    : QAbstractButton(parent)
    , m_path(path)
    , m_isInVault(isInVault)
    , m_manager(manager)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(displayName(path));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Has to agree with paintEvent, which stacks the name, a gap of 1 and the folder; at exactly this
// height the text starts paddingV from the top.
QSize RecentFileRow::sizeHint() const
{
    return {200, fonts().nameHeight + 1 + fonts().folderHeight + 2 * paddingV};
}

void RecentFileRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecentFileRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RecentFileRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_hovered)
        painter.fillRect(rect(), SidebarStyle::color(StyleKit::styleTextSecondary(), 0.08));
    const RowFonts &f = fonts();
    const qreal dpr = devicePixelRatioF();
    painter.drawPixmap(paddingH + 1, height() / 2 - 5, Icons::pixmap(iconName(m_path), 11, StyleKit::styleTextSecondary(), dpr));
    const int textLeft = paddingH + 14 + 8;
    const int right = width() - paddingH;
    const int top = (height() - f.nameHeight - 1 - f.folderHeight) / 2;
    const QFontMetrics nameMetrics(f.name);
    // In a row 200 wide the text runs from 34 to 188, which is 154. A vault row gives up 11 of
    // that, a gap of 4 and the mark's 7, so the mark still fits behind the longest name.
    const int room = qMax(0, right - textLeft - (m_isInVault ? 4 + 7 : 0));
    // File and folder names are drawn as plain text.
    const QString name = nameMetrics.elidedText(displayName(m_path), Qt::ElideMiddle, room);
    painter.setFont(f.name);
    painter.setPen(StyleKit::styleTextPrimary());
    painter.drawText(QRect(textLeft, top, room, f.nameHeight), Qt::AlignVCenter | Qt::AlignLeft, name);
    if (m_isInVault) {
        // Measured on the elided name, so the mark follows the text as drawn.
        const int markX = textLeft + nameMetrics.horizontalAdvance(name) + 4;
        painter.drawPixmap(markX, top + (f.nameHeight - 7) / 2,
                           Icons::pixmap(QStringLiteral("building.columns"), 7,
                                         SidebarStyle::color(StyleKit::styleAccent(), 0.5), dpr));
    }
    // The inner QFileInfo gives the folder's path and the outer one its last component:
    // "/home/Notes/Plan.md" gives "Notes". A file in the root folder leaves this line empty.
    const QString folder = QFileInfo(QFileInfo(m_path).absolutePath()).fileName();
    painter.setFont(f.folder);
    painter.setPen(SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5));
    painter.drawText(QRect(textLeft, top + f.nameHeight + 1, qMax(0, right - textLeft), f.folderHeight),
                     Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(f.folder).elidedText(folder, Qt::ElideRight, qMax(0, right - textLeft)));
}

// The new actions belong to parent. Whether a vault is open is asked at each call, while
// m_isInVault was settled when the row was built. The row is the context of the connections, so
// they end with it.
QList<QAction *> RecentFileRow::contextActions(QObject *parent)
{
    const QString path = m_path;
    auto *reveal = new QAction(tr("Reveal in File Manager"), parent);
    connect(reveal, &QAction::triggered, this, [path] { revealInFileManager(path); });
    auto *separator = new QAction(parent);
    separator->setSeparator(true);
    auto *copyPath = new QAction(tr("Copy Path"), parent);
    connect(copyPath, &QAction::triggered, this, [path] { QGuiApplication::clipboard()->setText(path); });
    QList<QAction *> actions = {reveal, separator, copyPath};
    if (!m_isInVault && m_manager.isVaultOpen()) {
        auto *second = new QAction(parent);
        second->setSeparator(true);
        auto *copy = new QAction(tr("Copy to Vault"), parent);
        // The shared writer never replaces a file and copies regular files
        // only; the vault is rescanned when a copy was made.
        connect(copy, &QAction::triggered, this, [this, path] {
            if (m_manager.copyIntoVault(QUrl::fromLocalFile(path)).status != VaultWriter::CopyResult::copied)
                m_manager.scan();
        });
        actions << second << copy;
    }
    return actions;
}

void RecentFileRow::contextMenuEvent(QContextMenuEvent *event)
{
    // The actions are children of this menu, and exec() returns only once it has closed, so they
    // last as long as they can be chosen and then go with it.
    QMenu menu(this);
    menu.addActions(contextActions(&menu));
    menu.exec(event->globalPos());
}

RecentsSection::RecentsSection(VaultManager &manager, QWidget *parent)
    : SidebarSection(QStringLiteral("clock"), SidebarStyle::color(StyleKit::styleAccent(), 0.7), tr("Recents"),
                     expandedKey, parent)
    , m_manager(manager)
{
    connect(&m_manager, &VaultManager::vaultURLChanged, this, [this] {
        const QStringList paths = m_paths;
        // The rows' vault flags are fixed, so the same paths must be built again. Clearing m_paths
        // gets past the equality test in setRecentFiles, and the local copy keeps the list for
        // that call.
        m_paths.clear();
        setRecentFiles(paths);
    });
}

void RecentsSection::setRecentFiles(const QStringList &paths)
{
    if (paths == m_paths && !m_rows.isEmpty())
        return;
    m_paths = paths;
    // Deleting a row also takes it out of the body's layout; m_rows is emptied next so that it
    // holds no dangling pointers.
    qDeleteAll(m_rows);
    m_rows.clear();
    header()->setCount(paths.size());
    const QString vault = m_manager.vaultURL().toLocalFile();
    for (const QString &path : paths) {
        // Inside the vault by whole path components: "Notes Archive" is not
        // inside "Notes".
        const bool inVault = !vault.isEmpty() && isSameOrBelow(vault, path);
        auto *row = new RecentFileRow(path, inVault, m_manager, bodyWidget());
        connect(row, &QAbstractButton::clicked, this, [this, path] { Q_EMIT openRequested(path); });
        body()->addWidget(row);
        m_rows.append(row);
    }
}
