#pragma once

#include <QWidget>

class QTextDocument;

// A short fixed text with inline Markdown (bold, code spans), drawn through
// the chat answers' builder and wrapped to the label's width, never cut.
class InlineMarkdownLabel : public QWidget
{
    Q_OBJECT

public:
    InlineMarkdownLabel(const QString &markdown, const QFont &font, const QColor &colour, QWidget *parent = nullptr);

    QTextDocument *document() const { return m_document; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTextDocument *m_document;
};
