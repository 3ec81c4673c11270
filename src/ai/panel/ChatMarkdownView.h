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

    // Fills `document` with `content` rendered as this view renders it and
    // returns the text after the vault-link passes. The message list renders
    // each answer once this way and keeps the document.
    static QString renderInto(QTextDocument &document, const QString &content,
                              const ChatVaultLinks::CandidateTable *candidates);
    // Shows a document rendered and kept elsewhere (the view neither owns nor
    // renders it); setContent takes the view back to its own document.
    void showDocument(QTextDocument *document);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void linkActivated(const QUrl &url);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    QMimeData *createMimeDataFromSelection() const override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();
    void fitHeight();

    QString m_content;
    QString m_rendered;
    std::shared_ptr<const ChatVaultLinks::CandidateTable> m_candidates;
    QTextDocument *m_own = nullptr;
    QMetaObject::Connection m_followsSize;
};
