/*
 * Parses the Markdown once, at construction, into a text document that then serves both measuring
 * and painting. Each size query sets the document's text width, even from a const method, so the
 * width is shared state left at whatever was last asked. Painting therefore sets it to the real
 * width again before drawing.
 */
#include "ai/panel/InlineMarkdownLabel.h"

#include "ai/panel/ChatMarkdownBuilder.h"
#include "document/MarkdownParser.h"

#include <QPainter>
#include <QTextCharFormat>

#include <cmath>

InlineMarkdownLabel::InlineMarkdownLabel(const QString &markdown, const QFont &font, const QColor &colour,
                                         QWidget *parent)
    : QWidget(parent)
    , m_document(new ChatMarkdownBuilder::ReplyDocument(this))
{
    // One parser serves every label.
    static const MarkdownParser parser;
    QTextCharFormat base;
    base.setFont(font);
    base.setForeground(colour);
    ChatMarkdownBuilder::buildInline(*m_document, parser.parseBlocks(markdown, 0).ast, base);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_document->toPlainText());
}

int InlineMarkdownLabel::heightForWidth(int width) const
{
    m_document->setTextWidth(width);
    return int(std::ceil(m_document->size().height()));
}

QSize InlineMarkdownLabel::sizeHint() const
{
    m_document->setTextWidth(-1); // one line: the width the text would like
    const int width = int(std::ceil(m_document->size().width()));
    return {width, heightForWidth(width)};
}

QSize InlineMarkdownLabel::minimumSizeHint() const
{
    // The height is the one the text needs when wrapped at 40 pixels.
    return {40, heightForWidth(40)};
}

void InlineMarkdownLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_document->setTextWidth(width());
}

void InlineMarkdownLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_document->setTextWidth(width());
    m_document->drawContents(&painter, rect());
}
