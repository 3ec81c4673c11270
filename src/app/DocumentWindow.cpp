#include "app/DocumentWindow.h"

#include "app/AppDelegate.h"
#include "app/AppMenuBar.h"
#include "app/DocumentController.h"
#include "platform/OutsideText.h"
#include "preview/DocumentViewModel.h"
#include "style/ClickFocusRule.h"
#include "style/TabChain.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

DocumentWindow::DocumentWindow(AppDelegate &delegate, QWidget *parent)
    : QMainWindow(parent)
    , m_delegate(delegate)
    , m_tabs(new QTabWidget(this))
    , m_newTab(new QToolButton(m_tabs))
{
    setAttribute(Qt::WA_DeleteOnClose);
    resize(defaultWidth, defaultHeight);
    m_tabs->setDocumentMode(true);
    m_tabs->setTabsClosable(true);
    m_tabs->setMovable(true);
    m_tabs->setTabBarAutoHide(true);
    m_newTab->setText(QStringLiteral("+"));
    m_newTab->setToolTip(tr("New Tab"));
    m_newTab->setAutoRaise(true);
    connect(m_newTab, &QToolButton::clicked, this, [this] { m_delegate.openNewTab(); });
    m_tabs->setCornerWidget(m_newTab, Qt::TopRightCorner);
    setCentralWidget(m_tabs);
    // The keys stay with what the user types in when a bar, tab, label or
    // divider of the window is clicked.
    new ClickFocusRule(*this);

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

void DocumentWindow::addDocument(MainWindowView *view, bool makeCurrent, TabPlace place)
{
    const int index = m_tabs->count() == 0 || place == TabPlace::last ? m_tabs->count() : m_tabs->currentIndex() + 1;
    m_tabs->insertTab(index, view, mnemonicSafe(DocumentController::displayName(view)));
    connect(view, &MainWindowView::documentTitleChanged, this, [this, view] { refreshTab(view); });
    connect(view, &MainWindowView::filePathChanged, this, [this, view] { refreshTab(view); });
    connect(view->state(), &WindowState::hasUnsavedChangesChanged, this, [this, view] { refreshTab(view); });
    connect(view->state(), &WindowState::isFocusModeChanged, this, &DocumentWindow::refreshTabBar);
    refreshTabBar();
    refreshTab(view);
    if (makeCurrent)
        m_tabs->setCurrentWidget(view);
    refreshTitle();
    Q_EMIT tabsChanged();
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
    refreshTabBar();
    Q_EMIT tabsChanged();
    if (m_tabs->count() == 0 && !m_closingAll)
        close();
}

bool DocumentWindow::closeDocument(MainWindowView *view)
{
    if (!view || m_tabs->indexOf(view) < 0)
        return true;
    if (!view->settleUnsavedChanges())
        return false;
    closeView(view);
    return true;
}

void DocumentWindow::closeView(MainWindowView *view)
{
    takeDocument(view);
    // Its file on disk now holds what stays: images written for links that
    // were undone or not saved go with the document.
    view->viewModel()->removeUnusedImageCopies();
    view->deleteLater();
}

bool DocumentWindow::settleUnsavedDocuments()
{
    const QPointer<QWidget> wasCurrent = m_tabs->currentWidget();
    bool agreed = true;
    for (MainWindowView *view : views()) {
        // A document with a file is saved without a question.
        if (view->saveBeforeClosing())
            continue;
        // The question is about the document the user sees.
        m_tabs->setCurrentWidget(view);
        show();
        raise();
        activateWindow();
        if (!view->askAboutUnsavedChanges()) {
            agreed = false;
            break;
        }
    }
    // However the questions end, the tab shown before shows again; kept
    // open, the window takes the keys back from the closed question (a
    // desktop without a window manager hands them to no window).
    if (wasCurrent && m_tabs->indexOf(wasCurrent) >= 0)
        m_tabs->setCurrentWidget(wasCurrent);
    if (!agreed)
        activateWindow();
    return agreed;
}

void DocumentWindow::closeSettled()
{
    m_settled = true;
    close();
    m_settled = false;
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

bool DocumentWindow::anyTabInFocusMode() const
{
    const QList<MainWindowView *> all = views();
    return std::any_of(all.cbegin(), all.cend(), [](MainWindowView *view) { return view->state()->isFocusMode(); });
}

bool DocumentWindow::isTabBarShown() const
{
    return !anyTabInFocusMode() && m_tabs->count() >= 2;
}

void DocumentWindow::refreshTabBar()
{
    // One bar for all the tabs: a tab leaving focus mode must not bring it
    // back over another still in it, and hidden for focus mode it must not
    // come back when a tab is added, as the automatic rule would have it.
    const bool hidden = anyTabInFocusMode();
    m_tabs->setTabBarAutoHide(!hidden);
    const bool shown = !hidden && m_tabs->count() >= 2;
    m_tabs->tabBar()->setVisible(shown);
    // The tab widget keeps a corner widget showing without its bar, squeezed
    // into a sliver of the window's top edge, where it would still take Tab
    // and Space: it goes with the bar.
    m_newTab->setVisible(shown);
}

void DocumentWindow::refreshTab(MainWindowView *view)
{
    const int index = m_tabs->indexOf(view);
    if (index < 0)
        return;
    const QString name = DocumentController::displayName(view);
    // The edited mark: a dot before the name while there are unsaved changes.
    const QString shown = mnemonicSafe(name);
    m_tabs->setTabText(index, view->state()->hasUnsavedChanges() ? QStringLiteral("● ") + shown : shown);
    m_tabs->setTabToolTip(index, plainToolTip(view->filePath().isEmpty() ? name : view->filePath()));
    if (view == currentView())
        refreshTitle();
}

void DocumentWindow::refreshTitle()
{
    MainWindowView *view = currentView();
    if (!view)
        return;
    setWindowTitle(plainWindowTitle(view->documentTitle()) + QStringLiteral("[*] — tallowPress"));
    setWindowModified(view->state()->hasUnsavedChanges());
}

void DocumentWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_delegate.windowBecameKey(this);
}

void DocumentWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    Q_EMIT frameChanged();
}

void DocumentWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    Q_EMIT frameChanged();
}

bool DocumentWindow::focusNextPrevChild(bool next)
{
    // Every widget's Tab, and Qt handing the keys on from a widget that
    // hides, ends here: one walk for the whole window, which no widget that
    // shows without its focus proxy can stop.
    return TabChain::move(*this, next);
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    // Every question comes before anything closes: Cancel keeps the window
    // and all its tabs as they were.
    if (!m_settled && !settleUnsavedDocuments()) {
        event->ignore();
        return;
    }
    // The open documents are recorded while they are still open: closing the
    // last window quits, and the next launch reopens them.
    m_delegate.windowWillClose(this);
    m_closingAll = true;
    for (MainWindowView *view : views())
        closeView(view);
    m_closingAll = false;
    event->accept();
}
