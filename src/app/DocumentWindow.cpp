#include "app/DocumentWindow.h"

#include "app/AppDelegate.h"
#include "app/AppMenuBar.h"
#include "app/DocumentController.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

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
    new AppMenuBar(menuBar(), *this, m_delegate, m_delegate.commands());
}

void DocumentWindow::addDocument(MainWindowView *view, bool makeCurrent)
{
    const int index = m_tabs->count() == 0 ? 0 : m_tabs->currentIndex() + 1;
    m_tabs->insertTab(index, view, DocumentController::displayName(view));
    if (m_tabBarHiddenForFocusMode)
        refreshTabBar();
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
    return !m_tabBarHiddenForFocusMode && m_tabs->count() >= 2;
}

void DocumentWindow::setTabBarHiddenForFocusMode(bool hidden)
{
    if (m_tabBarHiddenForFocusMode == hidden)
        return;
    m_tabBarHiddenForFocusMode = hidden;
    refreshTabBar();
}

void DocumentWindow::refreshTabBar()
{
    // Hidden for focus mode, the bar must not come back when a tab is added,
    // as the automatic rule would have it.
    m_tabs->setTabBarAutoHide(!m_tabBarHiddenForFocusMode);
    m_tabs->tabBar()->setVisible(isTabBarShown());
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
