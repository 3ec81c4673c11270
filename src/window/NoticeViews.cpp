/*
 * Builds and paints the notices a window shows over or beside its content: banners with a message
 * and buttons, toasts about images, folder access and exports, and a small progress pill with a
 * spinner. NoticeBox supplies the painted frame, the icon and the dismiss button, and its
 * subclasses fill one horizontal row with them. Clicks come out only as signals; no notice hides
 * or deletes itself, so whoever connects decides when it goes. The export toast also recomputes
 * its maximum width whenever its file name changes. The progress pill stands apart from NoticeBox
 * and paints its own frame.
 */
#include "window/NoticeViews.h"

#include "platform/ElidingLabel.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <QVariantAnimation>

using namespace StyleKit;

namespace {

// The button style sheets below spell out MainText and Blue again as #e3e2e6 and #0a84ff, because
// a style sheet cannot read these constants. Change both places together.
const QColor BoxBackground(0x26, 0x2a, 0x31);
const QColor MainText(0xe3, 0xe2, 0xe6);
const QColor SecondaryText(0xc4, 0xc6, 0xd0);
const QColor Blue(0x0a, 0x84, 0xff);
const QColor Orange(0xff, 0x9f, 0x0a);
const QColor Green(0x34, 0xc7, 0x59);
const QColor SecondaryLabel(0x98, 0x98, 0x9d);

// Returns a label without a parent; it gets one when its layout belongs to a widget. Plain text is
// forced because QLabel otherwise guesses the format, and a message or file name holding tags
// would be rendered as markup. Wrapping is on by default, so single-line callers turn it off
// again.
QLabel *textLabel(const QString &text, const QFont &font, const QColor &colour)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The widget takes ownership of the effect and holds just one at a time, so setting another
// graphics effect on the same widget later would delete this shadow.
void addShadow(QWidget *widget, qreal alpha, int offsetY)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(StyleKit::withAlpha(Qt::black, alpha));
    shadow->setBlurRadius(16); // Qt's blur radius is about twice the shadow's spread
    shadow->setOffset(0, offsetY);
    widget->setGraphicsEffect(shadow);
}

// Installs the row as the box's own layout, so it may be called once per box: Qt refuses a second
// layout on a widget.
QHBoxLayout *noticeRow(QWidget *box)
{
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    return row;
}

// The blue button of a toast's main action; a quieter one for a second action.
const QString primaryButtonSheet = QStringLiteral("QPushButton { background: #0a84ff; color: white; border: none;"
                                                  " border-radius: 5px; padding: 3px 10px; }"
                                                  "QPushButton:pressed { background: #0869cc; }");
const QString secondaryButtonSheet = QStringLiteral(
    "QPushButton { background: rgba(255, 255, 255, 0.08); color: #e3e2e6; border: none;"
    " border-radius: 5px; padding: 3px 10px; }"
    "QPushButton:pressed { background: rgba(255, 255, 255, 0.16); }");

// Auto-default is off so that, inside a dialog, the Enter key does not press a notice's button by
// accident.
QPushButton *noticeButton(const QString &text, const QString &sheet, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFont(styleFont(12, QFont::Medium));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    button->setStyleSheet(sheet);
    return button;
}

} // namespace

// ---- NoticeBox --------------------------------------------------------------

NoticeBox::NoticeBox(int maximumWidth, bool bordered, QWidget *parent)
    : QFrame(parent)
    , m_bordered(bordered)
{
    // The expanding policy lets the box take the width it is offered, and this maximum stops it
    // from stretching across a wide window.
    setMaximumWidth(maximumWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addShadow(this, 0.25, 2);
}

void NoticeBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 8, 8);
    painter.fillPath(shape, BoxBackground);
    if (m_bordered) {
        painter.setPen(QPen(StyleKit::withAlpha(styleAccent(), 0.3), 1));
        painter.drawPath(shape);
    }
}

// The button comes back without a picture: the caller has to set an icon, as setHovered and
// muteDismissIcon do. Since it shows no text, the accessible name is what a screen reader has to
// announce.
QToolButton *NoticeBox::makeDismissButton(int size)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolTip(tr("Dismiss"));
    button->setAccessibleName(tr("Dismiss"));
    button->setIconSize(QSize(size, size));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    return button;
}

// The pixmap is made for the screen's pixel ratio, and the fixed size keeps the row from
// stretching the icon when the text beside it grows tall.
QLabel *NoticeBox::makeIcon(const QString &symbol, const QColor &colour, int size)
{
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, size, colour, icon->devicePixelRatioF()));
    icon->setFixedSize(size, size);
    return icon;
}

// ---- NotificationBanner -----------------------------------------------------

NotificationBanner::NotificationBanner(const QString &message, QWidget *parent)
    : NoticeBox(500, true, parent)
    , m_message(textLabel(message, styleFont(13), MainText))
    , m_dismiss(makeDismissButton(18))
{
    setObjectName(QStringLiteral("notificationBanner"));
    // At most three lines: the label is as tall as three lines at most and
    // cuts what does not fit.
    m_message->setMaximumHeight(QFontMetrics(m_message->font()).lineSpacing() * 3);
    // Top alignment matters once the text is longer than three lines: the first lines stay
    // readable and the end is cut, where vertical centring would cut at both ends.
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *row = noticeRow(this);
    row->addWidget(makeIcon(QStringLiteral("info.circle.fill"), Blue, 20));
    row->addWidget(m_message, 1);
    row->addWidget(m_dismiss);
    // The filter lets the banner see the pointer enter and leave the button without a button
    // subclass.
    m_dismiss->installEventFilter(this);
    // Also gives the button its first icon; without this call it would stay blank until the
    // pointer passed over it.
    setHovered(false);
    connect(m_dismiss, &QToolButton::clicked, this, &NotificationBanner::dismissed);
}

QString NotificationBanner::message() const
{
    return m_message->text();
}

void NotificationBanner::setMessage(const QString &message)
{
    m_message->setText(message);
}

// The button is made on the first call and only relabelled afterwards, so a repeated call neither
// adds a second button nor connects the signal twice.
void NotificationBanner::setAction(const QString &text)
{
    if (!m_action) {
        m_action = noticeButton(text, primaryButtonSheet, this);
        m_action->setObjectName(QStringLiteral("noticeAction"));
        auto *row = static_cast<QBoxLayout *>(layout());
        // Inserting at the dismiss button's index puts the action just before it: with icon 0,
        // message 1 and dismiss 2, the action becomes 2 and dismiss moves to 3.
        row->insertWidget(row->indexOf(m_dismiss), m_action);
        connect(m_action, &QPushButton::clicked, this, &NotificationBanner::actionTriggered);
    }
    m_action->setText(text);
}

// Only watches: the event goes on to the base class and is not swallowed here, so the button still
// handles its own hover and clicks.
bool NotificationBanner::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dismiss) {
        if (event->type() == QEvent::Enter)
            setHovered(true);
        else if (event->type() == QEvent::Leave)
            setHovered(false);
    }
    return NoticeBox::eventFilter(watched, event);
}

// Draws the icon anew at full strength under the pointer and at 0.6 opacity otherwise.
void NotificationBanner::setHovered(bool hovered)
{
    m_isHovered = hovered;
    m_dismiss->setIcon(QIcon(Icons::pixmap(QStringLiteral("xmark.circle.fill"), 18,
                                           StyleKit::withAlpha(SecondaryLabel, hovered ? 1.0 : 0.6), devicePixelRatioF())));
}

// ---- DiskConflictBanner -----------------------------------------------------

DiskConflictBanner::DiskConflictBanner(bool deleted, QWidget *parent)
    : NoticeBox(560, true, parent)
    , m_message(textLabel(deleted ? tr("Not saved automatically: the file was deleted or moved")
                                  : tr("Not saved automatically: the file changed on disk"),
                          styleFont(13), MainText))
{
    setObjectName(QStringLiteral("diskConflictBanner"));
    auto *row = noticeRow(this);
    row->addWidget(makeIcon(QStringLiteral("exclamationmark.triangle.fill"), Orange, 20));
    row->addWidget(m_message, 1);
    m_overwrite = noticeButton(deleted ? tr("Save Anyway") : tr("Overwrite"), secondaryButtonSheet, this);
    row->addWidget(m_overwrite);
    connect(m_overwrite, &QPushButton::clicked, this, &DiskConflictBanner::overwriteRequested);
    // Reload is offered only for a changed file; after a deletion or move there is nothing at the
    // path to read again. The banner has no dismiss button, so its buttons are the only answers it
    // offers.
    if (!deleted) {
        m_reload = noticeButton(tr("Reload"), secondaryButtonSheet, this);
        row->addWidget(m_reload);
        connect(m_reload, &QPushButton::clicked, this, &DiskConflictBanner::reloadRequested);
    }
}

QString DiskConflictBanner::message() const
{
    return m_message->text();
}

// ---- toasts -------------------------------------------------------------------

namespace {

// The stretch of 1 gives the column the row's spare width, which pushes the buttons after it to
// the right edge.
QVBoxLayout *textColumn(QHBoxLayout *row)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->setContentsMargins(0, 0, 0, 0);
    row->addLayout(column, 1);
    return column;
}

void muteDismissIcon(QToolButton *button)
{
    button->setIcon(QIcon(Icons::pixmap(QStringLiteral("xmark"), 12, SecondaryText, button->devicePixelRatioF())));
}

} // namespace

ImageResizeSuggestionToast::ImageResizeSuggestionToast(QWidget *parent)
    : NoticeBox(480, false, parent)
{
    setObjectName(QStringLiteral("imageResizeSuggestionToast"));
    auto *row = noticeRow(this);
    row->addWidget(makeIcon(QStringLiteral("info.circle.fill"), Blue, 20));
    QVBoxLayout *column = textColumn(row);
    column->addWidget(textLabel(tr("Markdown image sizing not supported"), styleFont(13, QFont::DemiBold), MainText));
    column->addWidget(textLabel(tr("Use HTML tags instead: "), styleFont(12), SecondaryText));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(11);
    // The sample tag is visible as typed only because textLabel forces plain text; as rich text it
    // would become an image.
    column->addWidget(textLabel(QStringLiteral("<img src=\"...\" width=\"300\">"), mono, Blue));
    QToolButton *dismiss = makeDismissButton(12);
    muteDismissIcon(dismiss);
    row->addWidget(dismiss);
    connect(dismiss, &QToolButton::clicked, this, &ImageResizeSuggestionToast::dismissed);
}

FolderAccessToast::FolderAccessToast(QWidget *parent)
    : NoticeBox(500, false, parent)
{
    setObjectName(QStringLiteral("folderAccessToast"));
    auto *row = noticeRow(this);
    row->addWidget(makeIcon(QStringLiteral("folder.badge.questionmark"), Orange, 20));
    QVBoxLayout *column = textColumn(row);
    column->addWidget(textLabel(tr("Folder access needed for images"), styleFont(13, QFont::DemiBold), MainText));
    column->addWidget(textLabel(tr("Grant access to display local images in preview and exports"), styleFont(12),
                                SecondaryText));
    QPushButton *grant = noticeButton(tr("Grant Access"), primaryButtonSheet, this);
    row->addWidget(grant);
    QToolButton *dismiss = makeDismissButton(12);
    muteDismissIcon(dismiss);
    row->addWidget(dismiss);
    // Granting does not close the toast here; it only emits the request, separately from
    // dismissed.
    connect(grant, &QPushButton::clicked, this, &FolderAccessToast::grantAccessRequested);
    connect(dismiss, &QToolButton::clicked, this, &FolderAccessToast::dismissed);
}

ExportSuccessToast::ExportSuccessToast(const QString &fileName, QWidget *parent)
    : NoticeBox(500, false, parent)
{
    setObjectName(QStringLiteral("exportSuccessToast"));
    auto *row = noticeRow(this);
    row->addWidget(makeIcon(QStringLiteral("checkmark.circle.fill"), Green, 20));
    QVBoxLayout *column = textColumn(row);
    QLabel *title = textLabel(tr("Export Successful"), styleFont(13, QFont::DemiBold), MainText);
    title->setWordWrap(false);
    column->addWidget(title);
    // The file's name comes from the user's disk: plain text, never markup.
    // The toast grows to show it whole; only a name wider than the window
    // leaves room for is shortened, in its middle. "Saved to" stays whole,
    // so both ends of the name keep their room.
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    m_savedTo = textLabel(tr("Saved to "), styleFont(12), SecondaryText);
    m_savedTo->setWordWrap(false);
    line->addWidget(m_savedTo);
    m_fileName = new ElidingLabel(this, Qt::ElideMiddle);
    m_fileName->setFont(m_savedTo->font());
    m_fileName->setPalette(m_savedTo->palette());
    // Preferred lets the layout squeeze the name below its size hint, so that a lack of room is
    // met by eliding the name.
    m_fileName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    line->addWidget(m_fileName, 1);
    column->addLayout(line);
    // Must follow addLayout: until then the "Saved to" label has no parent, and making it visible
    // would open it as a window of its own.
    setFileName(fileName);
    m_reveal = noticeButton(tr("Show in File Manager"), secondaryButtonSheet, this);
    m_done = noticeButton(tr("Done"), primaryButtonSheet, this);
    row->addWidget(m_reveal);
    row->addWidget(m_done);
    connect(m_reveal, &QPushButton::clicked, this, &ExportSuccessToast::revealRequested);
    connect(m_done, &QPushButton::clicked, this, &ExportSuccessToast::dismissed);
    // fitWidth takes a usual width of 0 to mean the toast is still being built, so the call made
    // through setFileName above returns early. Recording the 500 from the constructor here, once
    // both buttons are in the row, lets the next call measure the complete toast.
    m_usualMaximumWidth = maximumWidth();
    fitWidth();
}

// An empty name hides the whole "Saved to" line, leaving just the title, and message() is then
// empty too.
void ExportSuccessToast::setFileName(const QString &fileName)
{
    m_fileName->setFullText(fileName);
    m_savedTo->setVisible(!fileName.isEmpty());
    m_fileName->setVisible(!fileName.isEmpty());
    fitWidth();
}

void ExportSuccessToast::fitWidth()
{
    // The buttons keep their whole labels and the name shows whole: the toast
    // grows past its usual width when they need more.
    if (m_usualMaximumWidth == 0)
        return;
    // Measured in the fonts the toast is drawn in.
    ensurePolished();
    // Every row's cached measure goes, not only the outer one's: a new name
    // is measured in the row inside the column inside the toast's row.
    const std::function<void(QLayoutItem *)> forget = [&forget](QLayoutItem *item) {
        item->invalidate();
        // Widgets and spacers return null here, which ends the recursion; only nested layouts are
        // walked further.
        if (QLayout *inner = item->layout()) {
            for (int i = 0; i < inner->count(); ++i)
                forget(inner->itemAt(i));
        }
    };
    if (QLayout *box = layout())
        forget(box);
    // The name's own measure and the layout's share of the row round
    // differently: a few pixels more keep the last letters.
    const int slack = 2 * m_fileName->fontMetrics().averageCharWidth();
    // Starting from the usual width, not the current one, lets the toast shrink again after a long
    // name. With a usual width of 500 and a slack of 14, a hint of 540 gives 554, while a hint of
    // 420 gives 434 and the maximum stays 500.
    setMaximumWidth(qMax(m_usualMaximumWidth, qMax(minimumSizeHint().width(), sizeHint().width() + slack)));
    // setMaximumWidth does nothing when the value is unchanged, so the surrounding layout is told
    // explicitly that the size hint may differ.
    updateGeometry();
}

// Uses the full name, not the shortened one on screen: for "notes.pdf" it gives the "Saved to "
// text followed by "notes.pdf".
QString ExportSuccessToast::message() const
{
    return m_fileName->fullText().isEmpty() ? QString() : m_savedTo->text() + m_fileName->fullText();
}

// ---- embeddings progress --------------------------------------------------------

namespace {

// A small indeterminate spinner: an arc turning once a second.
class SmallSpinner : public QWidget
{
public:
    explicit SmallSpinner(QWidget *parent = nullptr)
        : QWidget(parent)
        , m_turn(new QVariantAnimation(this))
    {
        setFixedSize(16, 16);
        m_turn->setStartValue(0.0);
        // 0 and 360 degrees look the same, so the endless loop restarts without a visible jump.
        m_turn->setEndValue(360.0);
        m_turn->setDuration(1000);
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    // Turns only while shown: a banner kept hidden costs no ticks.
    void showEvent(QShowEvent *) override { m_turn->start(); }
    void hideEvent(QHideEvent *) override { m_turn->stop(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(styleTextSecondary(), 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, anticlockwise when positive, so the minus sign
        // makes the arc turn clockwise: at 90 degrees the start is -1440. The span of 270 degrees
        // leaves a quarter of the circle open, which makes the turning visible.
        const int start = -m_turn->currentValue().toInt() * 16;
        // The inset of 2 leaves room for the 2-wide pen: in the 16-pixel square the circle runs
        // from 2 to 14 and its stroke from 1 to 15.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), start, 270 * 16);
    }

private:
    QVariantAnimation *m_turn;
};

} // namespace

EmbeddingsProgressBanner::EmbeddingsProgressBanner(QWidget *parent)
    : QFrame(parent)
    , m_text(textLabel(QString(), styleFont(12, QFont::Medium), styleTextPrimary()))
    , m_spinner(new SmallSpinner)
{
    setObjectName(QStringLiteral("embeddingsProgressBanner"));
    m_text->setWordWrap(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    row->addWidget(m_spinner);
    row->addWidget(m_text);
    // Maximum makes the size hint the upper limit, so the pill is only as wide as its spinner and
    // its single line of text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    addShadow(this, 0.3, 4);
}

void EmbeddingsProgressBanner::setText(const QString &text)
{
    m_text->setText(text);
}

QString EmbeddingsProgressBanner::text() const
{
    return m_text->text();
}

// Fills first and strokes afterwards, so the translucent border lies over the surface colour; the
// half-pixel inset keeps the border inside the widget, as in NoticeBox.
void EmbeddingsProgressBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, styleSurfaceHigh());
    painter.setPen(QPen(StyleKit::withAlpha(styleAccentSecondary(), 0.3), 1));
    painter.drawPath(shape);
}
