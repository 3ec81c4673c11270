#pragma once

#include "ai/panel/AIPanelRules.h"

#include <QWidget>

#include <optional>

class ChatMarkdownView;
class QTextDocument;
class QToolButton;

// The answer while it streams: the model's name with a stop button, the text
// so far as selectable plain text in the answer bubble (a long one as far as
// the panel lays answers out), and the speed once known. The text lives in
// one document: a new text that extends the old one is appended at its end,
// so only the last lines are laid out again; any other text replaces it.
class ChatStreamingBubble : public QWidget
{
    Q_OBJECT

public:
    explicit ChatStreamingBubble(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setModelName(const QString &name);
    void setTokensPerSecond(std::optional<double> rate);

    QTextDocument *document() const { return m_document; }
    ChatMarkdownView *textView() const { return m_view; }
    QToolButton *stopButton() const { return m_stop; }

    // The bubble's height for a row `width` wide (lays the text out there).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

Q_SIGNALS:
    void stopRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Geometry
    {
        QRect header;
        QRect bubble;
        QRect text;
        QRect rate;
        int height = 0;
    };
    Geometry geometry(int width) const;
    void place();

    QString m_text;
    AIPanelRules::ShownAnswer m_shown;
    QString m_modelName;
    std::optional<double> m_rate;
    QTextDocument *m_document;
    ChatMarkdownView *m_view;
    QToolButton *m_stop;
};

// The row before the first text of an answer: a spinner, "Thinking..." and a
// stop button.
class ChatThinkingRow : public QWidget
{
    Q_OBJECT

public:
    explicit ChatThinkingRow(QWidget *parent = nullptr);

    QToolButton *stopButton() const { return m_stop; }
    int heightForWidth(int) const override { return 24; }
    bool hasHeightForWidth() const override { return true; }

Q_SIGNALS:
    void stopRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QToolButton *m_stop;
    int m_timer = 0;
    int m_angle = 0;
};
