#pragma once

#include "platform/PlainTextEdit.h"

#include <QStringList>

#include <functional>
#include <optional>

// The prompt of the chat input bar: a plain-text editor 20 to 150 high by its
// text, with the keys of desktop chat inputs (Enter sends, Shift+Enter breaks
// the line, Up and Down recall earlier messages, Escape stops a request).
class ChatPromptEditor : public PlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int minimumHeight = 20;
    static constexpr int maximumHeight = 150;

    explicit ChatPromptEditor(QWidget *parent = nullptr);

    // Whether a request runs: Enter is then consumed, Escape stops it.
    void setIsLoading(bool loading) { m_isLoading = loading; }
    bool isLoading() const { return m_isLoading; }
    // The user's earlier messages, oldest first, asked at each recall.
    void setRecallSource(std::function<QStringList()> source) { m_recallSource = std::move(source); }

Q_SIGNALS:
    void sendRequested();
    void stopRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handle(QKeyEvent *event);
    void recall(int step);
    void fitHeight();

    bool m_isLoading = false;
    std::function<QStringList()> m_recallSource;
    std::optional<int> m_recallIndex;
    QString m_recalledText;
};
