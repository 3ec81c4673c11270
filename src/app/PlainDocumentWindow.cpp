#include "app/PlainDocumentWindow.h"

#include "document/HTMLRenderer.h"
#include "document/MarkdownDocument.h"
#include "document/MarkdownParser.h"
#include "editor/MarkdownEditorView.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/RecentDocuments.h"
#include "vault/VaultManager.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>

namespace {

const QString FileFilter = QStringLiteral("Markdown (*.md *.markdown);;All Files (*)");

} // namespace

PlainDocumentWindow::PlainDocumentWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_model(std::make_unique<DocumentViewModel>(std::make_unique<MarkdownParser>(), std::make_unique<HTMLRenderer>()))
{
    MarkdownEditorView::Callbacks callbacks;
    callbacks.onContentChange = [this](const QString &text) {
        setWindowModified(true);
        m_model->updateContent(text);
    };
    callbacks.onVisibleLineChanged = [this](int line) {
        if (m_preview)
            m_preview->coordinator()->scrollToSourceLine(line);
    };
    m_editor = new MarkdownEditorView(MarkdownEditorView::Configuration{}, std::move(callbacks));
    m_editor->followUserDefaults(UserDefaults::standard());

    m_preview = new PreviewPaneView(PreviewPaneView::Inputs{}, &VaultManager::shared());
    wirePreview();

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_editor);
    splitter->addWidget(m_preview);
    splitter->setSizes({600, 600});
    setCentralWidget(splitter);
    resize(1200, 800);

    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));
    QAction *openAction = fileMenu->addAction(tr("&Open…"), this, &PlainDocumentWindow::showOpenPanel);
    openAction->setShortcut(QKeySequence::Open);
    QAction *saveAction = fileMenu->addAction(tr("&Save"), this, [this] { save(); });
    saveAction->setShortcut(QKeySequence::Save);
    QAction *closeAction = fileMenu->addAction(tr("&Close"), this, &QWidget::close);
    closeAction->setShortcut(QKeySequence::Close);

    connect(m_model.get(), &DocumentViewModel::renderedHTMLChanged, this, &PlainDocumentWindow::showPage);
    m_model->updateContent(QString());
    updateTitle();
}

PlainDocumentWindow::~PlainDocumentWindow() = default;

void PlainDocumentWindow::wirePreview()
{
    PreviewFileActionHandlers &actions = m_preview->coordinator()->fileActions;
    actions.showOpenPanel = [this] { showOpenPanel(); };
    actions.newDocument = [] {
        auto *window = new PlainDocumentWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    };
    actions.openDocument = [this](const QString &path, const QString &displayName) {
        if (openFile(path) && !displayName.isEmpty())
            setWindowTitle(displayName + QStringLiteral("[*] — tallowPress"));
    };
    actions.recentPaths = [] { return RecentDocuments(UserDefaults::standard()).paths(); };
    actions.openExternalURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

void PlainDocumentWindow::showOpenPanel()
{
    const QString chosen = QFileDialog::getOpenFileName(this, tr("Open"), QString(), FileFilter);
    if (!chosen.isEmpty())
        openFile(chosen);
}

void PlainDocumentWindow::showPage()
{
    PreviewPaneView::Inputs inputs;
    inputs.html = m_model->renderedHTML();
    inputs.documentURL = m_model->documentFileURL();
    inputs.isProgramPage = m_model->renderedHTMLIsProgramPage();
    m_preview->update(inputs);
}

bool PlainDocumentWindow::openFile(const QString &path)
{
    auto read = MarkdownDocument::read(path);
    if (const auto *error = std::get_if<DocumentError>(&read)) {
        QMessageBox::warning(this, tr("Unable to Open File"), error->errorDescription());
        return false;
    }
    const QString content = std::get<MarkdownDocument>(read).content;
    m_path = QFileInfo(path).absoluteFilePath();
    m_model->setDocumentFileURL(QUrl::fromLocalFile(m_path));
    m_editor->setContent(content);
    m_model->updateContent(content);
    RecentDocuments(UserDefaults::standard()).noteOpened(m_path);
    setWindowModified(false);
    updateTitle();
    return true;
}

bool PlainDocumentWindow::save()
{
    QString path = m_path;
    if (path.isEmpty()) {
        path = QFileDialog::getSaveFileName(this, tr("Save"), QString(), FileFilter);
        if (path.isEmpty())
            return false;
    }
    MarkdownDocument document = MarkdownDocument::makeEmpty();
    document.content = text();
    if (const auto error = document.write(path)) {
        QMessageBox::warning(this, tr("Cannot Save File"),
                             tr("%1 could not be saved: %2").arg(QFileInfo(path).fileName(), error->errorDescription()));
        return false;
    }
    if (path != m_path) {
        m_path = path;
        m_model->setDocumentFileURL(QUrl::fromLocalFile(m_path));
    }
    setWindowModified(false);
    updateTitle();
    return true;
}

QString PlainDocumentWindow::text() const
{
    return m_editor->content();
}

void PlainDocumentWindow::updateTitle()
{
    const QString name = m_path.isEmpty() ? tr("Untitled") : QFileInfo(m_path).fileName();
    setWindowTitle(name + QStringLiteral("[*] — tallowPress"));
}
