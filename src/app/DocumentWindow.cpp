#include "app/DocumentWindow.h"

#include "app/AppDelegate.h"
#include "app/DocumentController.h"
#include "platform/CommandShortcuts.h"
#include "window/MainWindowView.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Edit commands go to the widget with keyboard focus, whichever it is.
void sendToFocusWidget(const char *slot)
{
    if (QWidget *focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, slot);
}

} // namespace

DocumentWindow::DocumentWindow(AppDelegate &delegate, QWidget *parent)
    : QMainWindow(parent)
    , m_delegate(delegate)
    , m_tabs(new QTabWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(defaultWidth, defaultHeight);
    m_tabs->setDocumentMode(true);
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(true);
    m_tabs->setTabBarAutoHide(true);
    auto *newTab = new QToolButton(m_tabs);
    newTab->setText(QStringLiteral("+"));
    newTab->setToolTip(tr("New Tab"));
    newTab->setAutoRaise(true);
    connect(newTab, &QToolButton::clicked, this, [this] { m_delegate.openNewTab(); });
    m_tabs->setCornerWidget(newTab, Qt::TopRightCorner);
    setCentralWidget(m_tabs);

    connect(m_tabs, &QTabWidget::tabCloseRequested, this,
            [this](int index) { closeDocument(qobject_cast<MainWindowView *>(m_tabs->widget(index))); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] {
        refreshTitle();
        Q_EMIT currentViewChanged(currentView());
    });
    buildMenus();
}

void DocumentWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&New Document"), QKeySequence::New, &m_delegate, [this] { m_delegate.openUntitled(); });
    file->addAction(tr("New &Tab"), QKeySequence(Qt::CTRL | Qt::Key_T), &m_delegate,
                    [this] { m_delegate.openNewTab(); });
    file->addAction(tr("&Open…"), QKeySequence::Open, &m_delegate, [this] { m_delegate.showOpenPanel(); });
    file->addSeparator();
    QAction *save = file->addAction(tr("&Save"), QKeySequence::Save, this, [this] {
        if (MainWindowView *view = currentView())
            view->save();
    });
    QAction *saveAs = file->addAction(tr("Save &As…"), QKeySequence::SaveAs, this, [this] {
        if (MainWindowView *view = currentView())
            view->saveAs();
    });
    file->addSeparator();
    // Through the window's own command bundle, as every window command goes;
    // the document is the current tab's.
    QAction *quickExport = file->addAction(tr("Quick Export PDF"), CommandShortcuts::key(ShortcutCommand::quickExportPDF),
                                           this, [this] {
        if (MainWindowView *view = currentView(); view && view->windowActions())
            view->windowActions()->quickExportPDF();
    });
    file->addSeparator();
    QAction *closeTab = file->addAction(tr("&Close Tab"), QKeySequence::Close, this, [this] {
        if (MainWindowView *view = currentView())
            closeDocument(view);
    });
    file->addAction(tr("&Quit"), QKeySequence::Quit, &m_delegate, [this] { m_delegate.quit(); });

    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(tr("&Undo"), QKeySequence::Undo, this, [] { sendToFocusWidget("undo"); });
    edit->addAction(tr("&Redo"), QKeySequence::Redo, this, [] { sendToFocusWidget("redo"); });
    edit->addSeparator();
    edit->addAction(tr("Cu&t"), QKeySequence::Cut, this, [] { sendToFocusWidget("cut"); });
    edit->addAction(tr("&Copy"), QKeySequence::Copy, this, [] { sendToFocusWidget("copy"); });
    edit->addAction(tr("&Paste"), QKeySequence::Paste, this, [] { sendToFocusWidget("paste"); });
    edit->addAction(tr("Select &All"), QKeySequence::SelectAll, this, [] { sendToFocusWidget("selectAll"); });
    edit->addSeparator();
    edit->addAction(tr("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), &m_delegate,
                    [this] { m_delegate.showSettings(); });

    QMenu *view = menuBar()->addMenu(tr("&View"));
    view->addAction(tr("Enter &Full Screen"), QKeySequence::FullScreen, this, [this] {
        setWindowState(windowState() ^ Qt::WindowFullScreen);
    });

    QMenu *window = menuBar()->addMenu(tr("&Window"));
    window->addAction(tr("Show Next Tab"), QKeySequence(Qt::CTRL | Qt::Key_Tab), this, [this] {
        if (m_tabs->count() > 1)
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + 1) % m_tabs->count());
    });
    window->addAction(tr("Show Previous Tab"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this, [this] {
        if (m_tabs->count() > 1)
            m_tabs->setCurrentIndex((m_tabs->currentIndex() + m_tabs->count() - 1) % m_tabs->count());
    });
    QAction *moveTab = window->addAction(tr("Move Tab to New Window"), &m_delegate, [this] {
        if (MainWindowView *view = currentView())
            m_delegate.moveTabToNewWindow(view);
    });
    window->addAction(tr("Merge All Windows"), &m_delegate, [this] { m_delegate.mergeAllWindows(this); });

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("Send Feedback…"), &m_delegate, [this] { m_delegate.showFeedback(); });

    // Document commands need a document; moving a tab needs a second one.
    connect(file, &QMenu::aboutToShow, this, [this, save, saveAs, quickExport, closeTab] {
        const bool any = currentView() != nullptr;
        save->setEnabled(any);
        saveAs->setEnabled(any);
        quickExport->setEnabled(any);
        closeTab->setEnabled(any);
    });
    connect(window, &QMenu::aboutToShow, this, [this, moveTab] { moveTab->setEnabled(m_tabs->count() > 1); });
}

void DocumentWindow::addDocument(MainWindowView *view, bool makeCurrent)
{
    const int index = m_tabs->count() == 0 ? 0 : m_tabs->currentIndex() + 1;
    m_tabs->insertTab(index, view, DocumentController::displayName(view));
    connect(view, &MainWindowView::documentTitleChanged, this, [this, view] { refreshTab(view); });
    connect(view, &MainWindowView::filePathChanged, this, [this, view] { refreshTab(view); });
    connect(view->state(), &WindowState::hasUnsavedChangesChanged, this, [this, view] { refreshTab(view); });
    refreshTab(view);
    if (makeCurrent)
        m_tabs->setCurrentWidget(view);
    refreshTitle();
}

void DocumentWindow::takeDocument(MainWindowView *view)
{
    const int index = m_tabs->indexOf(view);
    if (index < 0)
        return;
    disconnect(view, nullptr, this, nullptr);
    disconnect(view->state(), nullptr, this, nullptr);
    m_tabs->removeTab(index);
    view->setParent(nullptr);
    if (m_tabs->count() == 0 && !m_closingAll)
        close();
}

bool DocumentWindow::closeDocument(MainWindowView *view)
{
    if (!view || m_tabs->indexOf(view) < 0)
        return true;
    if (!view->settleUnsavedChanges())
        return false;
    takeDocument(view);
    view->deleteLater();
    return true;
}

MainWindowView *DocumentWindow::currentView() const
{
    return qobject_cast<MainWindowView *>(m_tabs->currentWidget());
}

QList<MainWindowView *> DocumentWindow::views() const
{
    QList<MainWindowView *> result;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (auto *view = qobject_cast<MainWindowView *>(m_tabs->widget(i)))
            result.append(view);
    }
    return result;
}

int DocumentWindow::tabCount() const
{
    return m_tabs->count();
}

bool DocumentWindow::isTabBarShown() const
{
    return m_tabs->count() >= 2;
}

void DocumentWindow::refreshTab(MainWindowView *view)
{
    const int index = m_tabs->indexOf(view);
    if (index < 0)
        return;
    const QString name = DocumentController::displayName(view);
    // The edited mark: a dot before the name while there are unsaved changes.
    m_tabs->setTabText(index, view->state()->hasUnsavedChanges() ? QStringLiteral("● ") + name : name);
    m_tabs->setTabToolTip(index, view->filePath().isEmpty() ? name : view->filePath());
    if (view == currentView())
        refreshTitle();
}

void DocumentWindow::refreshTitle()
{
    MainWindowView *view = currentView();
    if (!view)
        return;
    setWindowTitle(view->documentTitle() + QStringLiteral("[*] — tallowPress"));
    setWindowModified(view->state()->hasUnsavedChanges());
}

void DocumentWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_delegate.windowBecameKey(this);
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    // The open documents are recorded while they are still open: closing the
    // last window quits, and the next launch reopens them.
    m_delegate.windowWillClose(this);
    // Every tab is asked in turn; Cancel keeps the window with what is left.
    m_closingAll = true;
    for (MainWindowView *view : views()) {
        m_tabs->setCurrentWidget(view);
        if (!closeDocument(view)) {
            m_closingAll = false;
            event->ignore();
            return;
        }
    }
    m_closingAll = false;
    event->accept();
}
