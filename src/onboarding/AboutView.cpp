/*
 * Shows a card of animated art with text, links and music. A timer reads the clock into one shared
 * time, and each repaint draws the moving layers from it: the art in the card's own paint, the
 * title and the scroller in child slots, with the scan lines in a child raised above the rest.
 * Showing the card starts the timer and the music and, the first time, a fade-in; hiding it stops
 * timer and music. A left click that reaches the card itself closes it, while a drag moves the
 * window.
 */
#include "onboarding/AboutView.h"

#include "onboarding/AboutCardEffect.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWindow>

namespace {

const QColor accentBlue(0xa9, 0xc7, 0xff);
const QColor accentPink(0xff, 0xaa, 0xf7);
const QColor surfaceDark(0x10, 0x14, 0x1a);
// The small print of the card: light enough to read at 4.5:1 or better on its
// shade, where the scan lines cross it.
const QColor greetingsGrey(0xb8, 0xbb, 0xc2);
// The shade behind the small print: whatever of the art passes behind it (a
// star at full size and brightness, a raster bar, the grid) shows at a tenth
// of its strength at most, so the words read the same wherever the art is.
constexpr double smallPrintShade = 0.9;
constexpr double featuresOpacity = 0.9;
constexpr double makerOpacity = 0.65;

// Milliseconds from 1970 to 2001-01-01 UTC.
constexpr qint64 referenceEpochMs = 978307200000;

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

QFont monospace(int pixelSize, bool bold = false)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Asked anew at each call. The scroller builds its text on every paint and so follows a change of
// year; the labels keep the year in which the card was built.
QString currentYear()
{
    return QString::number(QDate::currentDate().year());
}

// Text on the card: a click on it does nothing, rather than falling through
// to the background, which would close the card.
class CardText : public QLabel
{
public:
    CardText(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(font);
        setAlignment(Qt::AlignCenter);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, colour);
        setPalette(palette);
    }

protected:
    // Taking the press also makes this label the receiver of the moves and the release that
    // follow, so the card never sees part of the click.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
};

// Small print: as wide as its words, on a shade of the card's own colour.
class SmallPrint : public CardText
{
public:
    SmallPrint(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr)
        : CardText(text, font, colour, parent)
    {
        setContentsMargins(6, 1, 6, 1);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(surfaceDark, smallPrintShade));
        // Ended before the label paints, since QLabel opens a painter of its own and a widget can
        // have only one active at a time.
        painter.end();
        CardText::paintEvent(event);
    }
};

// A slot of the column that draws with a function (the title, the scroller).
class PaintedSlot : public QWidget
{
public:
    PaintedSlot(int height, std::function<void(QPainter &, const QRect &)> paint, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_paint(std::move(paint))
    {
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter, rect());
    }
    // Taking the press is enough: the release may still travel up to the card, but the card closes
    // only on a release whose press it took itself.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::function<void(QPainter &, const QRect &)> m_paint;
};

// A text button in the style of a link.
QPushButton *linkButton(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    // HexArgb carries the alpha into the style sheet; the plain colour name would drop it and draw
    // the links given an opacity of 0.8 at full strength.
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:%1;padding:0;}"
                                         "QPushButton:hover{text-decoration:underline;}")
                              .arg(colour.name(QColor::HexArgb)));
    return button;
}

// The scan lines over everything, and the card's outline; the mouse goes through.
class ScanLines : public QWidget
{
public:
    explicit ScanLines(std::function<bool()> rounded, QWidget *parent)
        : QWidget(parent)
        , m_rounded(std::move(rounded))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(0.12);
        AboutCRTOverlay::paint(painter, size());
        painter.setOpacity(1);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient outline(0, 0, width(), height());
        outline.setColorAt(0, accentBlue);
        outline.setColorAt(0.5, accentPink);
        outline.setColorAt(1, accentBlue);
        painter.setPen(QPen(QBrush(outline), 2));
        // Moved in by 1, half the pen's width of 2, so the whole stroke lies inside the widget
        // instead of losing its outer half at the edge.
        const QRectF edge = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_rounded())
            painter.drawRoundedRect(edge, AboutView::cornerRadius, AboutView::cornerRadius);
        else
            painter.drawRect(edge);
    }

private:
    std::function<bool()> m_rounded;
};

// A half-black, thinly framed backing for the rows of links. It takes presses on the gaps between
// them, which would otherwise reach the card and close it.
class AcknowledgementsPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), withOpacity(Qt::black, 0.5));
        painter.setPen(QPen(withOpacity(accentPink, 0.4), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
};

} // namespace

// An empty clock means the system's: milliseconds since 1970 less the reference, divided by 1000,
// so 978307201500 gives 1.5 seconds. The timer is only set up here, at 16 ms or some 62 frames a
// second; it starts when the card is shown.
AboutView::AboutView(std::function<void()> onClose, AboutMusicPlayer::AudioFactory audio, Clock clock,
                     QWidget *parent)
    : QWidget(parent)
    , m_onClose(std::move(onClose))
    , m_music(std::move(audio))
    , m_clock(clock ? std::move(clock)
                    : [] { return double(QDateTime::currentMSecsSinceEpoch() - referenceEpochMs) / 1000.0; })
    , m_openUrl([](const QUrl &url) { QDesktopServices::openUrl(url); })
    , m_title(QStringLiteral("tallowPress"), accentBlue)
{
    setFixedSize(cardWidth, cardHeight);
    // With rounded corners the paint leaves part of the rectangle untouched, so Qt must not assume
    // that it covers everything.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    m_stars = AboutStarfieldView::makeStars(random);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &AboutView::tick);
    buildContent();
}

void AboutView::buildContent()
{
    m_content = new QWidget(this);
    // The size is final here because the constructor fixes it before calling this; nothing resizes
    // the content or the scan lines later.
    m_content->setGeometry(rect());
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 0, 16, 0);
    column->setSpacing(0);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto *closeButton = new QToolButton(m_content);
    closeButton->setAutoRaise(true);
    closeButton->setIcon(Icons::pixmap(QStringLiteral("xmark.circle.fill"), 22, withOpacity(Qt::white, 0.6),
                                       devicePixelRatioF()));
    closeButton->setIconSize(QSize(22, 22));
    closeButton->setToolTip(tr("Close"));
    closeButton->setAccessibleName(tr("Close"));
    closeButton->setObjectName(QStringLiteral("aboutClose"));
    closeButton->setStyleSheet(QStringLiteral("QToolButton{border:none;background:transparent;padding:12px;}"));
    connect(closeButton, &QToolButton::clicked, this, &AboutView::close);
    closeRow->addWidget(closeButton);
    column->addLayout(closeRow);
    // This stretch and the one below the thanks share the spare height equally, which holds the
    // block between them midway between the close button and the links.
    column->addStretch(1);

    m_titleSlot = new PaintedSlot(
        70,
        [this](QPainter &painter, const QRect &frame) {
            // Sways the title by up to 2 pixels to either side, once every pi seconds: at time
            // pi/4 the sine is 1 and the title sits 2 to the right.
            const QRectF shifted = QRectF(frame).translated(2 * std::sin(2 * m_animationTime), 0);
            m_title.paint(painter, shifted, m_animationTime, devicePixelRatioF());
        },
        m_content);
    column->addWidget(m_titleSlot);
    column->addSpacing(4);

    QFont versionFont = monospace(14, true);
    versionFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    auto *version = new CardText(versionLine(), versionFont, accentBlue, m_content);
    version->setGraphicsEffect(new AboutKeptGlowEffect(accentBlue, 8, version));
    column->addWidget(version);
    column->addSpacing(25);

    m_scrollerSlot = new PaintedSlot(
        40,
        [this](QPainter &painter, const QRect &frame) {
            painter.fillRect(frame, withOpacity(Qt::black, 0.3));
            AboutSineScroller::paint(painter, frame.size(), m_animationTime, creditsText());
        },
        m_content);
    column->addWidget(m_scrollerSlot);
    column->addSpacing(20);

    column->addWidget(new CardText(tr("Plain Text, Beautifully Rendered"), monospace(14),
                                   withOpacity(accentPink, 0.9), m_content));
    column->addSpacing(4);
    column->addWidget(new SmallPrint(QStringLiteral("PDF · KaTeX · HTML · Mermaid · AI Workspace · Vault · Markdown"),
                                     monospace(11), withOpacity(accentBlue, featuresOpacity), m_content),
                      0, Qt::AlignHCenter);
    column->addSpacing(25);

    auto *panel = new AcknowledgementsPanel(m_content);
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(15, 15, 15, 15);
    panelColumn->setSpacing(8);
    panelColumn->addWidget(new CardText(QStringLiteral("- ACKNOWLEDGEMENTS -"), monospace(10, true), accentPink, panel));
    const struct
    {
        const char *label;
        const char *url;
    } acknowledgements[] = {
        {"cmark-gfm ........ Markdown parsing", "https://github.com/github/cmark-gfm"},
        {"highlight.js ..... code highlighting", "https://highlightjs.org/"},
        {"Mermaid .......... diagrams", "https://mermaid.js.org/"},
    };
    for (const auto &row : acknowledgements) {
        auto *button = linkButton(QString::fromUtf8(row.label), monospace(11), withOpacity(accentBlue, 0.8), panel);
        const QUrl url(QString::fromUtf8(row.url));
        connect(button, &QPushButton::clicked, this, [this, url] { m_openUrl(url); });
        panelColumn->addWidget(button, 0, Qt::AlignHCenter);
    }
    column->addWidget(panel, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(new SmallPrint(tr("Thanks to everyone who writes in plain text · greetings to all note keepers"),
                                     monospace(10), greetingsGrey, m_content),
                      0, Qt::AlignHCenter);
    column->addStretch(1);

    auto *links = new QHBoxLayout;
    links->setSpacing(16);
    links->addStretch(1);
    const struct
    {
        QString title;
        QUrl url;
    } linkRows[] = {{tr("Website"), websiteURL()}, {tr("Support"), supportURL()}, {tr("Privacy"), privacyURL()}};
    QFont linkFont = font();
    linkFont.setPixelSize(11);
    for (const auto &row : linkRows) {
        // Only the addresses this build names are offered: a link that opens
        // nothing is not drawn.
        if (row.url.isEmpty() || !row.url.isValid())
            continue;
        auto *button = linkButton(row.title, linkFont, accentBlue, m_content);
        // Copied, because the row belongs to a local array that is gone by the time the button is
        // clicked.
        const QUrl url = row.url;
        connect(button, &QPushButton::clicked, this, [this, url] { m_openUrl(url); });
        links->addWidget(button);
    }
    links->addStretch(1);
    column->addLayout(links);
    column->addSpacing(8);
    column->addWidget(
        new SmallPrint(makerLine(), monospace(12, true), withOpacity(Qt::white, makerOpacity), m_content), 0,
        Qt::AlignHCenter);
    column->addSpacing(20);

    // A child of the card rather than of the content, and kept topmost so the lines cross
    // everything; a child added to the card later has to stay below it.
    m_scanLines = new ScanLines([this] { return roundedCorners(); }, this);
    m_scanLines->setGeometry(rect());
    m_scanLines->raise();
}

QString AboutView::versionLine()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    return QStringLiteral("v") + version + QStringLiteral(" // ") + currentYear();
}

// Ends in a separator because the scroller sets copies of the text side by side: without it the
// last words of one copy would run into the first of the next.
QString AboutView::creditsText()
{
    const QString separator = QStringLiteral("  \u25cf  ");
    return QStringLiteral("tallowPress, written in plain text for plain text") + separator + currentYear() + separator
           + QStringLiteral("made with care on Linux") + separator + QStringLiteral("write it down, make it shine")
           + separator;
}

QString AboutView::makerLine()
{
    return QStringLiteral("\u00a9 ") + currentYear() + QStringLiteral(" tallowPress contributors");
}

QUrl AboutView::websiteURL()
{
    return QUrl(QStringLiteral(TP_WEBSITE_URL));
}

// A bare "mailto:" would not count as empty, so without this case buildContent() could offer a
// link that has no address.
QUrl AboutView::supportURL()
{
    const QString address = QStringLiteral(TP_SUPPORT_ADDRESS);
    return address.isEmpty() ? QUrl() : QUrl(QStringLiteral("mailto:") + address);
}

QUrl AboutView::privacyURL()
{
    return QUrl(QStringLiteral(TP_PRIVACY_URL));
}

QColor AboutView::glowColour()
{
    return withOpacity(accentPink, 0.5);
}

// Returns the kept picture, remade only when its size is not the card's plus the margin on both
// sides: with a margin of 20, a card of 300 by 400 needs 340 by 440. A pixmap not yet drawn has no
// size, so the first call always draws it.
const QPixmap &AboutView::glow()
{
    if (m_glow.size() != size() + QSize(2 * glowMargin, 2 * glowMargin))
        m_glow = QPixmap::fromImage(AboutCardEffect::glowImage(size(), cornerRadius, glowMargin, glowColour()));
    return m_glow;
}

bool AboutView::roundedCorners() const
{
    // Without a compositor a translucent window shows its corners black.
    return window() && window()->testAttribute(Qt::WA_TranslucentBackground);
}

void AboutView::setStars(QList<AboutStar> stars)
{
    m_stars = std::move(stars);
    update();
}

void AboutView::setAnimationTime(double time)
{
    m_animationTime = time;
    update();
}

// Hides QWidget::close() by name: what becomes of the card is left to m_onClose. The callback runs
// last, so nothing here touches the card after it.
void AboutView::close()
{
    m_music.stop();
    if (m_onClose)
        m_onClose();
}

// The time is read from the clock, not counted up, so a late or skipped timeout costs frames but
// does not slow the animation.
void AboutView::tick()
{
    m_hasTicked = true;
    setAnimationTime(m_clock());
}

// Runs the timer only while the card can be seen. A widget in a minimized window still counts as
// visible, hence the look at the window's state. A running timer is left alone, as start() would
// begin its interval again.
void AboutView::followWindowState()
{
    const bool onScreen = isVisible() && !(window()->windowState() & Qt::WindowMinimized);
    if (onScreen && !m_timer.isActive())
        m_timer.start();
    else if (!onScreen)
        m_timer.stop();
}

void AboutView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Changes of window state are sent to the top-level window, so that is where the filter goes.
    // It is looked up at every show, since the card may by then sit in another window, and the old
    // one is released first.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    m_music.play();
    followWindowState();
    // Fade in while growing from 90 %, with the glow (on a window that shows
    // what lies behind it). The effect goes once the card is fully shown, so
    // the running frames are not drawn twice; the window draws the glow from
    // then on.
    if (!m_appear) {
        // m_appear stays set after the animation ends, so only the first show fades in; later ones
        // bring the card up at once.
        const bool glows = roundedCorners();
        m_effect = new AboutCardEffect(glows ? glowMargin : 0, glows ? glow() : QPixmap(), this);
        m_effect->setAppearance(0);
        setGraphicsEffect(m_effect);
        m_appear = new QVariantAnimation(this);
        m_appear->setDuration(400);
        m_appear->setEasingCurve(QEasingCurve::OutCubic);
        m_appear->setStartValue(0.0);
        m_appear->setEndValue(1.0);
        connect(m_appear, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            if (m_effect)
                m_effect->setAppearance(value.toReal());
        });
        connect(m_appear, &QVariantAnimation::finished, this, [this] {
            // Qt deletes the effect here, so the pointer is cleared right after; the valueChanged
            // handler checks it before use.
            setGraphicsEffect(nullptr);
            m_effect = nullptr;
            // The glow lies outside the card's own rectangle, where a repaint of the card does not
            // reach, so the parent has to redraw.
            if (parentWidget())
                parentWidget()->update();
        });
        m_appear->start();
    }
}

// Stopping drops the audio object that was playing, so the next show makes a new one and the music
// begins again.
void AboutView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
    m_music.stop();
}

bool AboutView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        followWindowState();
    return QWidget::eventFilter(watched, event);
}

// A left press only marks a possible click; the move and release handlers decide between a drag
// and closing.
void AboutView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressAt = event->globalPosition().toPoint();
}

void AboutView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return QWidget::mouseMoveEvent(event);
    // Sideways and vertical movement are added up: with a drag distance of 10, moving 4 and 5
    // makes 9 and is still a click, while 6 and 5 makes 11 and starts a drag.
    if ((event->globalPosition().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // A drag moves the window, through the window manager (works on Wayland too).
    m_pressed = false;
    // The press was dropped first, so the release that ends this drag does not close the card. The
    // handle is null while the window has no native window.
    if (QWindow *handle = window()->windowHandle())
        handle->startSystemMove();
}

void AboutView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    close();
}

void AboutView::paintLayers(QPainter &painter)
{
    const QSizeF size = this->size();
    painter.setRenderHint(QPainter::Antialiasing);
    if (roundedCorners()) {
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.setClipPath(card);
    }
    painter.fillRect(rect(), surfaceDark);
    AboutStarfieldView::paint(painter, size, m_animationTime, m_stars);
    painter.setOpacity(0.2);
    AboutRasterBarsView::paint(painter, size, m_animationTime, {accentBlue, accentPink, accentBlue, accentPink, accentBlue});
    painter.setOpacity(0.4);
    // Saved after the opacity is set, so restore() undoes the shift and the Screen mode, which
    // only lightens what is behind the cube, but leaves 0.4 in force for the grid.
    painter.save();
    // A square of 400 in the middle of the card: on one of 500 by 700 its corner would be at 50,
    // 150.
    const QRectF cubeFrame((size.width() - 400) / 2, (size.height() - 400) / 2, 400, 400);
    painter.translate(cubeFrame.topLeft());
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    AboutWireframeView::paint(painter, cubeFrame.size(), m_animationTime);
    painter.restore();
    AboutRetroGridView::paint(painter, size, m_animationTime);
    painter.setOpacity(1);
}

void AboutView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintLayers(painter);
}

// Draws one whole frame for a given time into any painter, without the timer. render() goes
// through the same paint events as on screen, children included, so the slots read the time set
// just before. That time stays in force until the next tick or setAnimationTime().
void AboutView::paintFrame(QPainter &painter, double time)
{
    m_animationTime = time;
    render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}
