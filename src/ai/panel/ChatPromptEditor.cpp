/*
 * Edits the chat prompt and turns key presses into sending, stopping or recalling. handle()
 * describes the press, the text and the caret in plain values, promptKeyAction() picks the action,
 * and handle() carries it out by a signal or by recall(). m_recallIndex and m_recalledText
 * remember which earlier message is shown, until an edit makes the text differ from it.
 * fitHeight() runs on each content change, so the box follows its text.
 */
#include "ai/panel/ChatPromptEditor.h"

#include "ai/panel/ChatPromptKeys.h"
#include "style/StyleKit.h"

#include <QKeyEvent>
#include <QTextLayout>
#include <QTextBlock>

ChatPromptEditor::ChatPromptEditor(QWidget *parent)
    : PlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFont(StyleKit::styleFontBody());
    setTabChangesFocus(true);
    setAccessibleName(tr("Message"));
    viewport()->setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, StyleKit::styleTextPrimary());
    palette.setColor(QPalette::PlaceholderText, StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5));
    setPalette(palette);
    document()->setDocumentMargin(2);
    connect(document(), &QTextDocument::contentsChanged, this, &ChatPromptEditor::fitHeight);
    // An edit to a recalled message makes it the user's own text, which Up and Down must no longer
    // replace. The texts are compared because the signal alone does not prove a difference.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_recallIndex && toPlainText() != m_recalledText)
            m_recallIndex.reset();
    });
    fitHeight();
}


bool ChatPromptEditor::event(QEvent *event)
{
    // Escape belongs to the window's one Escape handler unless a request runs
    // here; only then does the prompt claim it ahead of the shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && m_isLoading) {
            // Accepting the override makes Qt deliver Escape as an ordinary key press, which then
            // reaches handle() and stops the request.
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void ChatPromptEditor::keyPressEvent(QKeyEvent *event)
{
    if (!handle(event))
        QPlainTextEdit::keyPressEvent(event);
}

bool ChatPromptEditor::handle(QKeyEvent *event)
{
    const QString text = toPlainText();
    const QTextCursor cursor = textCursor();
    PromptKeyInput input;
    input.key = event->key();
    input.modifiers = event->modifiers();
    input.isAutoRepeat = event->isAutoRepeat();
    input.isLoading = m_isLoading;
    input.isBlank = text.trimmed().isEmpty();
    input.isEmpty = text.isEmpty();
    // Lines are counted as wrapped, not as typed: with the caret on the middle one of three
    // wrapped lines, both tests fail and the arrows keep moving the caret.
    input.caretOnFirstLine = cursor.block() == document()->firstBlock()
        && (!cursor.block().layout() || cursor.block().layout()->lineForTextPosition(cursor.positionInBlock()).lineNumber() == 0);
    const QTextBlock last = document()->lastBlock();
    input.caretOnLastLine = cursor.block() == last
        && (!last.layout() || last.layout()->lineForTextPosition(cursor.positionInBlock()).lineNumber()
                == last.layout()->lineCount() - 1);
    input.showsRecall = m_recallIndex.has_value() && text == m_recalledText;

    switch (promptKeyAction(input)) {
    case PromptKeyAction::PassOn:
        return false;
    case PromptKeyAction::Send:
        Q_EMIT sendRequested();
        break;
    case PromptKeyAction::Consume:
        break;
    case PromptKeyAction::RecallEarlier:
        recall(-1);
        break;
    case PromptKeyAction::RecallLater:
        recall(+1);
        break;
    case PromptKeyAction::Stop:
        Q_EMIT stopRequested();
        break;
    }
    event->accept();
    return true;
}

void ChatPromptEditor::recall(int step)
{
    const QStringList messages = m_recallSource ? m_recallSource() : QStringList();
    if (messages.isEmpty())
        return;
    // Without a recall it starts at the newest: of 3 messages, index 2, then 1 and 0. Going later
    // from 2 gives 3, which empties the prompt. The list is asked for afresh, so an index beyond a
    // shortened one ends the same way.
    int index = m_recallIndex ? *m_recallIndex + step : int(messages.size()) - 1;
    if (index < 0)
        return; // the oldest stays
    if (index >= messages.size()) {
        m_recallIndex.reset();
        m_recalledText.clear();
        setPlainText(QString());
        return;
    }
    m_recalledText = messages.at(index);
    setPlainText(m_recalledText);
    m_recallIndex = index; // after setPlainText, whose change ends any recall
    moveCursor(QTextCursor::End);
}

void ChatPromptEditor::fitHeight()
{
    // The layout of a plain text edit gives its height in lines, not pixels. Three lines of 16
    // need 48 + 4 for the margins + 0 for the frame + 2 = 54.
    const int lines = qMax(1, int(document()->documentLayout()->documentSize().height()));
    const int contentHeight = lines * fontMetrics().lineSpacing() + int(2 * document()->documentMargin())
        + 2 * frameWidth() + 2;
    // Below the cap the box grows with the text, so a scroll bar would only
    // stand in the way.
    setVerticalScrollBarPolicy(contentHeight > maximumHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setFixedHeight(qBound(minimumHeight, contentHeight, maximumHeight));
}
