/*
 * Covers a parent widget with a half-dark layer and centres a card on it that tells how an export
 * ended. The two factories make the part that differs, a file name or a message, and pass it with
 * titles and button texts to one shared constructor, which builds the card, shows it and gives it
 * the focus. An event filter on the parent keeps the layer at the parent's size, and each resize
 * centres the card again. The buttons only call the given actions; taking the overlay away is left
 * to its owner.
 */
#include "export_dialog/ExportResultOverlay.h"

#include "platform/Icons.h"
#include "platform/OutsideText.h"

#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor cardColor(0x26, 0x2a, 0x31);
const QColor secondaryText(0xc4, 0xc6, 0xd0);

// The rounded card; paints its own fill.
class Card : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    // Fills only the rounded shape, so the dimmed layer shows at the corners.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(shape, cardColor);
    }
};

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Set before the text, so that a file name or message containing markup characters appears
    // literally.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// The folder is dropped first: "/docs/report.pdf" becomes "report.pdf". Eliding in the middle
// keeps the start of a long name and its extension in sight.
QString ExportResultOverlay::elidedFileName(const QString &filePath, const QFont &font)
{
    return QFontMetrics(font).elidedText(QFileInfo(filePath).fileName(), Qt::ElideMiddle, maxTextWidth);
}

ExportResultOverlay *ExportResultOverlay::success(const QString &filePath, Actions actions, QWidget *parent)
{
    // Made without a parent and without text: its font is needed to measure the name, and the
    // constructor later places the label in the card.
    auto *name = plainLabel(QString(), nullptr);
    name->setObjectName(QStringLiteral("resultFileName"));
    name->setText(elidedFileName(filePath, name->font()));
    // The label may be shortened, so the tooltip carries the whole name.
    name->setToolTip(plainToolTip(QFileInfo(filePath).fileName()));
    name->setMaximumWidth(maxTextWidth);
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, secondaryText);
    name->setPalette(palette);
    auto *overlay = new ExportResultOverlay(QStringLiteral("checkmark.circle.fill"), QColor(0x34, 0xc7, 0x59),
                                            QStringLiteral("Export Successful!"), name,
                                            QStringLiteral("Show in File Manager"), QStringLiteral("Done"),
                                            std::move(actions), parent);
    overlay->setObjectName(QStringLiteral("exportSuccessCard"));
    return overlay;
}

ExportResultOverlay *ExportResultOverlay::failure(const QString &message, Actions actions, QWidget *parent)
{
    auto *text = plainLabel(message, nullptr);
    text->setObjectName(QStringLiteral("resultMessage"));
    text->setWordWrap(true);
    // Wrapped text has no natural width of its own; a fixed one settles where lines break, so a
    // longer message makes the card taller, not wider.
    text->setFixedWidth(maxTextWidth);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, secondaryText);
    text->setPalette(palette);
    // Every failure, whatever the format, under one plain title; the message
    // says what went wrong.
    auto *overlay = new ExportResultOverlay(QStringLiteral("exclamationmark.triangle.fill"), QColor(0xff, 0x95, 0x00),
                                            QStringLiteral("Export Failed"), text, QStringLiteral("Cancel"),
                                            QStringLiteral("Try Again"), std::move(actions), parent);
    overlay->setObjectName(QStringLiteral("exportFailureCard"));
    return overlay;
}

ExportResultOverlay::ExportResultOverlay(const QString &symbol, const QColor &symbolColor, const QString &title,
                                         QWidget *body, const QString &secondary, const QString &primary,
                                         Actions actions, QWidget *parent)
    : QWidget(parent)
{
    // Leaves the background unpainted, so that the half-transparent fill in paintEvent() lies over
    // the dialog's content.
    setAttribute(Qt::WA_NoSystemBackground);
    // Must exist before setGeometry() below, since resizeEvent() uses the card without a null
    // check.
    m_card = new Card(this);
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    // An alpha of 51 out of 255 is 20 % black.
    shadow->setColor(QColor(0, 0, 0, 51));
    m_card->setGraphicsEffect(shadow);

    auto *layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(20);
    layout->setAlignment(Qt::AlignHCenter);

    auto *icon = new QLabel(m_card);
    icon->setPixmap(Icons::pixmap(symbol, 56, symbolColor, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto *heading = plainLabel(title, m_card);
    heading->setObjectName(QStringLiteral("resultTitle"));
    QFont titleFont = heading->font();
    // Relative to the inherited size: a 10 point font gives a 14 point title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    heading->setFont(titleFont);
    layout->addWidget(heading, 0, Qt::AlignHCenter);

    // Hands the parentless label from the factory to the card, which deletes it from then on.
    body->setParent(m_card);
    layout->addWidget(body, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    m_secondary = new QPushButton(secondary, m_card);
    m_primary = new QPushButton(primary, m_card);
    // In a dialog, an auto-default button becomes the default when it gets the focus. Turning that
    // off keeps Return with the primary button.
    for (QPushButton *button : {m_secondary, m_primary})
        button->setAutoDefault(false);
    // The action is copied into the connection, so the caller's Actions need not live on. An empty
    // one makes the button do nothing.
    connect(m_secondary, &QPushButton::clicked, this, [action = actions.secondary] {
        if (action)
            action();
    });
    connect(m_primary, &QPushButton::clicked, this, [action = actions.primary] {
        if (action)
            action();
    });
    buttons->addWidget(m_secondary);
    buttons->addWidget(m_primary);
    layout->addLayout(buttons);

    // The filter reports only later resizes, so the present size is taken over here. Without a
    // parent the overlay keeps its own geometry.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    // Lifts the overlay above its siblings. The explicit show is needed because a child added to a
    // visible parent starts hidden.
    raise();
    show();
    m_primary->setDefault(true);
    m_primary->setFocus();
}

void ExportResultOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 128 out of 255 darkens what lies below by about half.
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

void ExportResultOverlay::resizeEvent(QResizeEvent *)
{
    // The card keeps its preferred size in the middle: 400 × 300 in an 800 × 600 overlay stands at
    // (200, 150). In one only 300 wide, x is (300 - 400) / 2 = -50, and both sides are cut
    // equally.
    const QSize card = m_card->sizeHint();
    m_card->setGeometry((width() - card.width()) / 2, (height() - card.height()) / 2, card.width(), card.height());
}

bool ExportResultOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event goes on to the parent, which handles its resize as usual.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
