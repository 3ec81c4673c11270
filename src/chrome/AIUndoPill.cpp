/*
 * Paints a rounded floating bar with a symbol, a message and two hand-drawn buttons, and runs one
 * callback per button. The callbacks live in the click connections, not in fields, and a click
 * changes nothing in the bar itself. The bar fits its size to its content, once at the end of
 * construction and again whenever setMessage brings a different text.
 */
#include "chrome/AIUndoPill.h"

#include "chrome/ChromeStyle.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// A small tinted button: symbol and text in one colour on a 12 % wash of it.
class PillButton : public QAbstractButton
{
public:
    PillButton(const QString &symbol, const QString &title, const QColor &colour, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_symbol(symbol)
        , m_colour(colour)
    {
        setText(title);
        setFont(ChromeStyle::systemFont(11, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was, for example in the text being edited.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Inset, symbol, gap, text, inset: a text 30 pixels wide gives 8 + 10 + 3 + 30 + 8 = 59.
        // paintEvent places things by the same numbers, so change both together.
        return {8 + symbolSize + 3 + fontMetrics().horizontalAdvance(text()) + 8, fontMetrics().height() + 6};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, ChromeStyle::withOpacity(m_colour, isDown() ? 0.22 : 0.12));
        // Dividing by 2.0 keeps the half pixel: at height 19 the symbol starts at 4.5. The device
        // pixel ratio keeps it sharp on dense screens.
        painter.drawPixmap(QPointF(8, (height() - symbolSize) / 2.0),
                           Icons::pixmap(m_symbol, symbolSize, m_colour, devicePixelRatioF()));
        painter.setPen(m_colour);
        painter.drawText(rect().adjusted(8 + symbolSize + 3, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    static constexpr int symbolSize = 10;
    QString m_symbol;
    QColor m_colour;
};

} // namespace

AIUndoPill::AIUndoPill(std::function<void()> onUndo, std::function<void()> onAccept, QWidget *parent)
    : QWidget(parent)
    , m_undo(new PillButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo"), StyleKit::styleError()))
    , m_keep(new PillButton(QStringLiteral("checkmark"), QStringLiteral("Keep"), StyleKit::styleAccent()))
    , m_message(new QLabel(messageFor(AIInsertionKind::aiText)))
{
    // The symbol, label and buttons are created without a parent; adding them to this layout makes
    // them children of the pill, which then deletes them.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);

    auto *sparkles = new QLabel;
    const QRectF symbolRect(0, 0, 12, 12);
    // The gradient spans the same 12 by 12 square as the symbol, so its whole colour range shows.
    sparkles->setPixmap(Icons::pixmap(QStringLiteral("sparkles"), 12, StyleKit::styleGradient(symbolRect),
                                      devicePixelRatioF()));
    QFont messageFont = StyleKit::styleFont(11, QFont::Medium);
    // Fixes the size in pixels, whichever unit the style font came with.
    messageFont.setPixelSize(11);
    m_message->setFont(messageFont);
    // Works on a copy of the label's palette, so that only the text colour changes.
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText, StyleKit::styleTextSecondary());
    m_message->setPalette(palette);

    row->addWidget(sparkles, 0, Qt::AlignVCenter);
    row->addWidget(m_message, 0, Qt::AlignVCenter);
    row->addWidget(m_undo, 0, Qt::AlignVCenter);
    row->addWidget(m_keep, 0, Qt::AlignVCenter);

    // Calling an empty std::function throws, so a callback that was not given simply means the
    // click does nothing.
    connect(m_undo, &QAbstractButton::clicked, this, [onUndo = std::move(onUndo)] {
        if (onUndo)
            onUndo();
    });
    connect(m_keep, &QAbstractButton::clicked, this, [onAccept = std::move(onAccept)] {
        if (onAccept)
            onAccept();
    });

    auto *shadow = new QGraphicsDropShadowEffect(this);
    // Black at 77 of 255, about 30 % opaque.
    shadow->setColor(QColor(0, 0, 0, 77));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Comes last, when the layout holds everything that counts towards the size.
    adjustSize();
}

QString AIUndoPill::message() const
{
    return m_message->text();
}

void AIUndoPill::setMessage(const QString &message)
{
    // The same text again costs no new layout.
    if (message == m_message->text())
        return;
    m_message->setText(message);
    // Changing the label does not by itself refit the pill, and a longer message would be cut off
    // at the old width.
    adjustSize();
}

QString AIUndoPill::messageFor(AIInsertionKind kind)
{
    // There is no default case, so a compiler that checks switches over enums can point out a new
    // kind. The return after the switch covers a value outside the list.
    switch (kind) {
    case AIInsertionKind::aiText: return QStringLiteral("AI text inserted");
    case AIInsertionKind::voiceNote: return QStringLiteral("Voice note inserted");
    case AIInsertionKind::transcript: return QStringLiteral("Transcript inserted");
    case AIInsertionKind::dictation: return QStringLiteral("Dictation inserted");
    case AIInsertionKind::cutOffAnswer: return QStringLiteral("AI answer cut off");
    case AIInsertionKind::answerAtLengthLimit: return QStringLiteral("The answer stopped at the model's length limit.");
    }
    return QStringLiteral("AI text inserted");
}

void AIUndoPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // A 1-pixel pen is centred on its path, so the half-pixel inset puts the line on whole pixels:
    // at width 200 it runs from 0.5 to 199.5 and stays inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, StyleKit::styleSurfaceHigh());
    painter.setPen(QPen(ChromeStyle::withOpacity(StyleKit::styleBorder(), 0.15), 1));
    painter.drawPath(shape);
}
