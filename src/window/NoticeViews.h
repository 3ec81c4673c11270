#pragma once

#include <QFrame>
#include <QString>

class ElidingLabel;
class QLabel;
class QPushButton;
class QToolButton;

// The small notices that float over a document window's content: a rounded
// dark box holding one row (icon, text, flexible space, buttons). Passive:
// each shows what it is given and reports its buttons; the window decides
// when it is shown and where.
class NoticeBox : public QFrame
{
    Q_OBJECT

public:
    NoticeBox(int maximumWidth, bool bordered, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    // A flat button for an icon of `size`, with the tooltip "Dismiss".
    QToolButton *makeDismissButton(int size);
    static QLabel *makeIcon(const QString &symbol, const QColor &colour, int size);

private:
    bool m_bordered;
};

// At the top: an information symbol, a message (plain text, at most three
// lines) and a dismiss cross that brightens under the pointer.
class NotificationBanner : public NoticeBox
{
    Q_OBJECT

public:
    explicit NotificationBanner(const QString &message, QWidget *parent = nullptr);

    QString message() const;
    void setMessage(const QString &message);
    bool isHovered() const { return m_isHovered; }
    // A button before the dismiss cross, reporting actionTriggered; none
    // until set.
    void setAction(const QString &text);
    QPushButton *actionButton() const { return m_action; }

Q_SIGNALS:
    void dismissed();
    void actionTriggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovered(bool hovered);

    QLabel *m_message;
    QToolButton *m_dismiss;
    QPushButton *m_action = nullptr;
    bool m_isHovered = false;
};

// At the top, while a document's file was changed (or deleted) by another
// program and the document is not saved on its own until the user settles
// it (asked or not yet, or answered Cancel): a warning symbol, why the
// document is not saved on its own, and the ways out: "Overwrite" and
// "Reload" for a changed file, "Save Anyway" for a deleted one. No dismiss
// button: it stays until the document is saved, reloaded or closed.
class DiskConflictBanner : public NoticeBox
{
    Q_OBJECT

public:
    explicit DiskConflictBanner(bool deleted, QWidget *parent = nullptr);

    QString message() const;
    QPushButton *overwriteButton() const { return m_overwrite; }
    // Null for a deleted file: there is nothing to reload.
    QPushButton *reloadButton() const { return m_reload; }

Q_SIGNALS:
    void overwriteRequested();
    void reloadRequested();

private:
    QLabel *m_message;
    QPushButton *m_overwrite;
    QPushButton *m_reload = nullptr;
};

// At the bottom: Markdown's image size suffix is not supported; an HTML image
// tag with a width is.
class ImageResizeSuggestionToast : public NoticeBox
{
    Q_OBJECT

public:
    explicit ImageResizeSuggestionToast(QWidget *parent = nullptr);

Q_SIGNALS:
    void dismissed();
};

// At the bottom: local images need access to their folder.
class FolderAccessToast : public NoticeBox
{
    Q_OBJECT

public:
    explicit FolderAccessToast(QWidget *parent = nullptr);

Q_SIGNALS:
    void grantAccessRequested();
    void dismissed();
};

// At the bottom: an export was written. A green check, "Export Successful",
// "Saved to " and the file's name, and the buttons "Show in File Manager"
// and "Done".
class ExportSuccessToast : public NoticeBox
{
    Q_OBJECT

public:
    explicit ExportSuccessToast(const QString &fileName, QWidget *parent = nullptr);

    // The file the newest export wrote ("Saved to …"); none hides the line.
    void setFileName(const QString &fileName);
    // The whole line, also where the toast shows it shortened.
    QString message() const;
    QPushButton *revealButton() const { return m_reveal; }
    QPushButton *doneButton() const { return m_done; }

Q_SIGNALS:
    void revealRequested();
    void dismissed();

private:
    void fitWidth();

    QLabel *m_savedTo;
    ElidingLabel *m_fileName;
    int m_usualMaximumWidth = 0;
    QPushButton *m_reveal;
    QPushButton *m_done;
};

// At the top: the vault's semantic index is being built (or its model
// fetched); a small spinner and the progress text.
class EmbeddingsProgressBanner : public QFrame
{
    Q_OBJECT

public:
    explicit EmbeddingsProgressBanner(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text;
    QWidget *m_spinner;
};
