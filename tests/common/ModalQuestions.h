#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// The question the program shows now: a modal one, or one it asks on its own
// without holding the window (an auto-save's find); none when none shows.
inline QMessageBox *shownQuestion()
{
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
        return box;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Answers the questions the program asks from now on, one answer (a
// button's text) per question, in order, and counts the questions. A
// question with no answer left is left open: the test's waits then fail
// instead of the program going on unasked.
class ModalQuestions : public QObject
{
public:
    explicit ModalQuestions(QStringList answers)
        : m_answers(std::move(answers))
    {
        connect(&m_poll, &QTimer::timeout, this, &ModalQuestions::answer);
        m_poll.start(10);
    }

    int asked() const { return m_asked; }
    QStringList questions() const { return m_questions; }

private:
    void answer()
    {
        QMessageBox *box = shownQuestion();
        if (!box || box == m_last || m_answers.isEmpty())
            return;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() != m_answers.constFirst())
                continue;
            m_last = box;
            ++m_asked;
            m_questions.append(box->text());
            m_answers.removeFirst();
            button->click();
            return;
        }
    }

    QStringList m_answers;
    QTimer m_poll;
    QPointer<QMessageBox> m_last;
    int m_asked = 0;
    QStringList m_questions;
};
