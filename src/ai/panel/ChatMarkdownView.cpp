#include "ai/panel/ChatMarkdownView.h"

#include "ai/panel/ChatMarkdownBuilder.h"
#include "document/MarkdownParser.h"
#include "style/StyleKit.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// Set on a document while a view lays it out at its width.
constexpr char fittingProperty[] = "tpFittingWidth";

const MarkdownParser &replyParser()
{
    static const MarkdownParser parser; // GFM and smart punctuation, no autolinks
    return parser;
}

} // namespace

ChatMarkdownView::ChatMarkdownView(QWidget *parent)
    : QTextBrowser(parent)
{
    m_own = new ChatMarkdownBuilder::ReplyDocument(this);
    setDocument(m_own);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse
                            | Qt::LinksAccessibleByKeyboard);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; color: %1; }")
                      .arg(StyleKit::styleTextPrimary().name()));
    QPalette p = palette();
    p.setColor(QPalette::Text, StyleKit::styleTextPrimary());
    p.setColor(QPalette::Link, StyleKit::styleAccent());
    setPalette(p);
    connect(this, &QTextBrowser::anchorClicked, this, &ChatMarkdownView::linkActivated);
    render();
}

void ChatMarkdownView::setContent(const QString &content)
{
    if (content == m_content && document() == m_own)
        return;
    m_content = content;
    if (document() != m_own)
        setDocument(m_own);
    render();
}

void ChatMarkdownView::setCandidates(std::shared_ptr<const ChatVaultLinks::CandidateTable> candidates)
{
    if (candidates == m_candidates)
        return;
    m_candidates = std::move(candidates);
    if (document() == m_own)
        render();
}

QString ChatMarkdownView::renderInto(QTextDocument &document, const QString &content,
                                     const ChatVaultLinks::CandidateTable *candidates)
{
    static const ChatVaultLinks::CandidateTable noVault;
    QString rendered = ChatVaultLinks::rewrite(content, candidates ? *candidates : noVault);
    const MarkdownAST ast = replyParser().parseBlocks(rendered, 0).ast;
    ChatMarkdownBuilder::build(document, ast);
    return rendered;
}

void ChatMarkdownView::render()
{
    m_rendered = renderInto(*document(), m_content, m_candidates.get());
    fitHeight();
}

QMimeData *ChatMarkdownView::createMimeDataFromSelection() const
{
    // Without the breaks put into long runs for the layout.
    const std::unique_ptr<QMimeData> copied(QTextBrowser::createMimeDataFromSelection());
    auto *data = new QMimeData;
    if (copied->hasHtml())
        data->setHtml(ChatMarkdownBuilder::withoutRunBreaks(copied->html()));
    data->setText(ChatMarkdownBuilder::withoutRunBreaks(copied->text()));
    return data;
}

void ChatMarkdownView::showDocument(QTextDocument *document)
{
    if (document == this->document())
        return;
    disconnect(m_followsSize);
    setDocument(document ? document : m_own);
    // A document that grows while it is shown (the answer on its way) keeps
    // all of its text in view, not only what it held when it came.
    m_followsSize = connect(this->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
                            this, &ChatMarkdownView::fitHeight);
    fitHeight();
}

int ChatMarkdownView::heightForWidth(int width) const
{
    std::unique_ptr<QTextDocument> probe(document()->clone());
    probe->setTextWidth(width);
    return int(std::ceil(probe->size().height()));
}

QSize ChatMarkdownView::sizeHint() const
{
    return {QTextBrowser::sizeHint().width(), int(std::ceil(document()->size().height()))};
}

void ChatMarkdownView::fitHeight()
{
    // Two views can show one rendering for a moment (a row bound to a message
    // while another row still shows it). Each lays the document out at its own
    // width, and the layout's size signal reaches the other view: answering it
    // with a layout at the other width would go back and forth without end.
    QTextDocument *shown = document();
    if (shown->property(fittingProperty).toBool())
        return;
    shown->setProperty(fittingProperty, true);
    // Setting the width lays the whole document out again, even unchanged.
    if (shown->textWidth() != viewport()->width())
        shown->setTextWidth(viewport()->width());
    shown->setProperty(fittingProperty, false);
    const int height = int(std::ceil(document()->size().height())) + contentsMargins().top()
                       + contentsMargins().bottom();
    if (height != this->height())
        setFixedHeight(height);
    updateGeometry();
}

void ChatMarkdownView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    fitHeight();
}

QVariant ChatMarkdownView::loadResource(int, const QUrl &)
{
    return {}; // an answer never makes the view fetch or read anything
}

void ChatMarkdownView::mouseMoveEvent(QMouseEvent *event)
{
    QTextBrowser::mouseMoveEvent(event);
    // A paragraph or heading holding a link shows the pointing hand all over.
    const QTextBlock block = cursorForPosition(event->position().toPoint()).block();
    const bool holdsLink = block.blockFormat().boolProperty(ChatMarkdownBuilder::holdsLinkProperty);
    viewport()->setCursor(holdsLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void ChatMarkdownView::paintEvent(QPaintEvent *event)
{
    QTextBrowser::paintEvent(event);
    // The bars of block quotes, one per level, beside the quoted blocks.
    QPainter painter(viewport());
    const QColor bar = StyleKit::withAlpha(StyleKit::styleAccentSecondary(), 0.5);
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const int depth = block.blockFormat().intProperty(ChatMarkdownBuilder::quoteDepthProperty);
        if (depth <= 0)
            continue;
        const QRectF rect = layout->blockBoundingRect(block).translated(offset);
        for (int level = 0; level < depth; ++level)
            painter.fillRect(QRectF(level * 14.0, rect.top() - 2, 2, rect.height() + 4), bar);
    }
}
