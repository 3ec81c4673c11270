#include "app/PlainDocumentWindow.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStringDecoder>

PlainDocumentWindow::PlainDocumentWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_editor(new QPlainTextEdit(this))
{
    setCentralWidget(m_editor);
    resize(1200, 800);

    QMenu *fileMenu = menuBar()->addMenu(tr("&File"));
    QAction *saveAction = fileMenu->addAction(tr("&Save"), this, [this] { save(); });
    saveAction->setShortcut(QKeySequence::Save);
    QAction *closeAction = fileMenu->addAction(tr("&Close"), this, &QWidget::close);
    closeAction->setShortcut(QKeySequence::Close);

    connect(m_editor->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    updateTitle();
}

bool PlainDocumentWindow::openFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, tr("Cannot Open File"),
                             tr("%1 could not be opened: %2").arg(QFileInfo(path).fileName(), file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        QMessageBox::warning(this, tr("Cannot Open File"),
                             tr("%1 is not UTF-8 text.").arg(QFileInfo(path).fileName()));
        return false;
    }
    m_editor->setPlainText(text);
    m_editor->document()->setModified(false);
    m_path = path;
    updateTitle();
    return true;
}

bool PlainDocumentWindow::save()
{
    if (m_path.isEmpty()) {
        const QString chosen = QFileDialog::getSaveFileName(this, tr("Save"), QString(),
                                                            tr("Markdown (*.md *.markdown);;All Files (*)"));
        if (chosen.isEmpty())
            return false;
        m_path = chosen;
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text().toUtf8()) < 0 || !file.commit()) {
        QMessageBox::warning(this, tr("Cannot Save File"),
                             tr("%1 could not be saved: %2").arg(QFileInfo(m_path).fileName(), file.errorString()));
        return false;
    }
    m_editor->document()->setModified(false);
    updateTitle();
    return true;
}

QString PlainDocumentWindow::text() const
{
    return m_editor->toPlainText();
}

void PlainDocumentWindow::updateTitle()
{
    const QString name = m_path.isEmpty() ? tr("Untitled") : QFileInfo(m_path).fileName();
    setWindowTitle(name + QStringLiteral("[*] — tallowPress"));
}
