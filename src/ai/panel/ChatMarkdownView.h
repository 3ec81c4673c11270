#pragma once

#include "ai/panel/ChatVaultLinks.h"

#include <QTextBrowser>

#include <memory>

// One AI answer shown as formatted Markdown: read-only and selectable, no
// frame or scroll bars, as tall as its text. Names of vault notes in the
// answer become links. A click (or Return on a focused link) on a link emits
// linkActivated; the view itself never navigates or loads anything.
class ChatMarkdownView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit ChatMarkdownView(QWidget *parent = nullptr);

    QString content() const { return m_content; }
    // The answer's text; renders again only when it changed.
    void setContent(const QString &content);
    // The vault's candidate table, shared by all answers of a panel; renders
    // again only when it is another table.
    void setCandidates(std::shared_ptr<const ChatVaultLinks::CandidateTable> candidates);

    // The answer after the vault-link passes, as it was parsed.
    QString renderedMarkdown() const { return m_rendered; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void linkActivated(const QUrl &url);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void fitHeight();

    QString m_content;
    QString m_rendered;
    std::shared_ptr<const ChatVaultLinks::CandidateTable> m_candidates;
};
