#pragma once

#include <QWidget>

class AIChatViewModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// What goes with the next message as context, editable in place: the captured
// text with its label and size, a notice when it was cut to the limit, and the
// notes that go with every message. Every keystroke writes the chat model.
class ContextViewer : public QWidget
{
    Q_OBJECT

public:
    explicit ContextViewer(AIChatViewModel &chat, QWidget *parent = nullptr);

    QPlainTextEdit *contextEditor() const { return m_contextEditor; }
    QPlainTextEdit *notesEditor() const { return m_notesEditor; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *doneButton() const { return m_done; }

Q_SIGNALS:
    void doneClicked();

private:
    void refreshContext();
    void refreshNotes();

    AIChatViewModel &m_chat;
    QLabel *m_symbol;
    QLabel *m_label;
    QLabel *m_count;
    QWidget *m_truncation;
    QPlainTextEdit *m_contextEditor;
    QPlainTextEdit *m_notesEditor;
    QPushButton *m_copy;
    QPushButton *m_done;
};
