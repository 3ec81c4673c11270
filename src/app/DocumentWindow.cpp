#include "app/DocumentWindow.h"

#include "app/ChromeInstaller.h"

#include "document/MarkdownDocument.h"
#include "platform/UserDefaults.h"
#include "preview/RecentDocuments.h"
#include "window/MainWindowView.h"
#include "window/WindowSettings.h"
#include "window/WindowState.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>

DocumentWindow::DocumentWindow(QWidget *parent)
    : QMainWindow(parent)
{
    resize(1200, 800);
    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->addAction(tr("&Open…"), QKeySequence::Open, this, &DocumentWindow::showOpenPanel);
    fileMenu->addAction(tr("&Save"), QKeySequence::Save, this, [this] {
        if (m_view)
            m_view->save();
    });
    fileMenu->addAction(tr("Save &As…"), QKeySequence::SaveAs, this, [this] {
        if (m_view)
            m_view->saveAs();
    });
    fileMenu->addAction(tr("&Close"), QKeySequence::Close, this, &QWidget::close);
}

void DocumentWindow::showUntitled()
{
    setView(new MainWindowView({}, WindowSettings::defaults(UserDefaults::standard())));
}

bool DocumentWindow::openFile(const QString &path)
{
    auto read = MarkdownDocument::read(path);
    if (const auto *error = std::get_if<DocumentError>(&read)) {
        QMessageBox box(QMessageBox::Warning, tr("Unable to Open File"),
                        tr("The document “%1” could not be opened.").arg(QFileInfo(path).fileName()),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.setInformativeText(error->errorDescription());
        box.exec();
        return false;
    }
    if (m_view && !m_view->settleUnsavedChanges())
        return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    MainWindowView::Document document{absolute, std::get<MarkdownDocument>(read).content};
    setView(new MainWindowView(document, WindowSettings::defaults(UserDefaults::standard())));
    RecentDocuments(UserDefaults::standard()).noteOpened(absolute);
    return true;
}

void DocumentWindow::setView(MainWindowView *view)
{
    // Every document gets a window view of its own: its own view model, its
    // own type, its own state.
    if (m_view)
        m_view->deleteLater();
    m_view = view;
    installChrome(*view);
    setCentralWidget(view);
    connect(view, &MainWindowView::documentTitleChanged, this, &DocumentWindow::refreshTitle);
    connect(view, &MainWindowView::windowTitleChanged, this, &DocumentWindow::refreshTitle);
    connect(view->state(), &WindowState::hasUnsavedChangesChanged, this, &DocumentWindow::refreshTitle);
    connect(view, &MainWindowView::openDocumentRequested, this,
            [this](const QString &path) { openFile(path); });
    connect(view, &MainWindowView::openPanelRequested, this, &DocumentWindow::showOpenPanel);
    connect(view, &MainWindowView::newDocumentRequested, this, [] {
        auto *window = new DocumentWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->showUntitled();
        window->show();
    });
    refreshTitle();
}

void DocumentWindow::refreshTitle()
{
    if (!m_view)
        return;
    setWindowTitle(m_view->windowTitle() + QStringLiteral(" — tallowPress"));
    setWindowModified(m_view->state()->hasUnsavedChanges());
}

void DocumentWindow::showOpenPanel()
{
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Open"), QString(),
                                                        QStringLiteral("Markdown (*.md *.markdown);;All Files (*)"));
    if (!chosen.isEmpty())
        openFile(chosen);
}

void DocumentWindow::closeEvent(QCloseEvent *event)
{
    if (!m_view || m_view->settleUnsavedChanges())
        event->accept();
    else
        event->ignore();
}
