#pragma once

#include "ai/panel/ChatMessageListModel.h"

#include <QRect>
#include <QWidget>

#include <memory>

class ChatMarkdownView;
class QPainter;
class QPushButton;
class QTextDocument;
class QToolButton;

// Shapes and measures the rows share.
namespace ChatRowShapes {

// A rounded rectangle whose bottom-left (answers) or bottom-right (questions)
// corner is tighter than the others.
void paintBubble(QPainter &painter, const QRectF &rect, bool tightBottomLeft, const QColor &fill);
// The thin rounded bar over a bubble's edge.
void paintAccentBar(QPainter &painter, const QRectF &rect, const QColor &fill);
// The sparkle and the model name at the top of an answer.
void paintModelLabel(QPainter &painter, const QRect &rect, const QString &name);
int modelLabelHeight();
// The answer's text width and the bubble around it, for a row `width` wide.
inline constexpr int bubblePadding = 12;
inline constexpr int stackSpacing = 8;
// Lays `document` out at `width` unless it already is (setting a width lays
// the whole document out again, even an unchanged one).
void setTextWidth(QTextDocument &document, int width);
int documentHeight(const QTextDocument &document);

} // namespace ChatRowShapes

// One finished message of the conversation: the question's bubble at the
// trailing edge, or the answer with its model label, bubble, statistics and,
// under the latest answer, its actions. The message list reuses rows as it
// scrolls: bind gives a row another message and its kept rendering.
class ChatMessageRow : public QWidget
{
    Q_OBJECT

public:
    using Row = ChatMessageListModel::Row;

    struct Geometry
    {
        QRect label;
        QRect bubble;
        QRect text;
        QRect stats;
        QRect actions;
        int height = 0;
    };
    // Where everything of `row` goes in a row `width` wide (lays `rendering`
    // out at the text's width).
    static Geometry geometry(const Row &row, QTextDocument &rendering, int width);

    explicit ChatMessageRow(QWidget *parent = nullptr);
    ~ChatMessageRow() override;

    void bind(const Row &row, std::shared_ptr<QTextDocument> rendering, bool streamIntoEditor);
    const Row &row() const { return m_row; }

    ChatMarkdownView *textView() const { return m_text; }
    QPushButton *insertButton() const { return m_insert; }
    QToolButton *copyButton() const { return m_copy; }

    // The statistics as shown: "12.3 tok/s", "0.46s".
    static QStringList statistics(const Row &row);

Q_SIGNALS:
    void linkActivated(const QUrl &url);
    void insertRequested();
    void copyRequested(const QString &content);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    Row m_row;
    std::shared_ptr<QTextDocument> m_rendering;
    bool m_streamIntoEditor = true;
    Geometry m_geometry;
    ChatMarkdownView *m_text;
    QWidget *m_actions;
    QPushButton *m_insert;
    QToolButton *m_copy;
};
