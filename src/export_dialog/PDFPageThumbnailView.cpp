/*
 * Draws one page of the preview as a fixed-size card with its number below. The size follows from
 * orientation and compactness alone, so a list can reserve the space before an image exists. Image
 * and options are set at construction and not changed afterwards: a page that finishes loading
 * needs a new widget. paintEvent() works from back to front, with the shadow, the white face, the
 * content, the border and then the number.
 */
#include "export_dialog/PDFPageThumbnailView.h"

#include "platform/Icons.h"
#include "style/Spinner.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor secondaryText(0xc4, 0xc6, 0xd0);
constexpr int labelSpacing = 6;
constexpr int shadowOffset = 2;

QFont captionFont(const QFont &base, bool small)
{
    QFont font = base;
    font.setPointSizeF(small ? 8.5 : 9.5);
    return font;
}

// Measured with the application's default font, because the static viewSize() has no widget to ask
// for one.
int labelHeight(bool compact)
{
    return QFontMetrics(captionFont(QFont(), compact)).height();
}

} // namespace

PDFPageThumbnailView::PDFPageThumbnailView(const QImage &image, const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
    , m_options(options)
{
    setFixedSize(viewSize(options.isLandscape, options.compact));
    setAccessibleName(QStringLiteral("Page %1").arg(options.pageNumber));
    if (options.isLoading) {
        m_spinner = new Spinner(16, this);
        const QRect card = cardRect();
        // Half of 16 to the left centres the spinner, and 18 up leaves room for the text. On a 120
        // × 156 card the centre is (59, 77), so it starts at (51, 59); the text starts at y 82.
        m_spinner->move(card.center().x() - 8, card.center().y() - 18);
    }
}

QSize PDFPageThumbnailView::cardSize(bool isLandscape, bool compact)
{
    const QSize portrait = compact ? QSize(80, 100) : QSize(120, 156);
    return isLandscape ? portrait.transposed() : portrait;
}

QSize PDFPageThumbnailView::viewSize(bool isLandscape, bool compact)
{
    const QSize card = cardSize(isLandscape, compact);
    return {card.width(), card.height() + labelSpacing + labelHeight(compact)};
}

QRect PDFPageThumbnailView::cardRect() const
{
    return QRect(QPoint(0, 0), cardSize(m_options.isLandscape, m_options.compact));
}

void PDFPageThumbnailView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A rendered page is drawn at its own proportions, centred in the frame:
    // the card is the page, without bands of white beside a page of another
    // shape (A4 in either orientation is narrower than the frame's 1.3:1).
    QRectF card = cardRect();
    // isLoading wins over an image, so a loading page shows the text even when an image was
    // passed.
    const bool showsImage = !m_options.isLoading && !m_image.isNull();
    if (showsImage) {
        // An image of 595 × 842 in a 120 × 156 frame scales to about 110.2 × 156, from x 4.9 to
        // 115.1. Rounded outwards to whole pixels it spans 4 to 116. The intersection keeps that
        // rounding inside the frame.
        QRectF fitted(QPointF(0, 0), QSizeF(m_image.size()).scaled(card.size(), Qt::KeepAspectRatio));
        fitted.moveCenter(card.center());
        card = QRectF(fitted.toAlignedRect()).intersected(card);
    }
    const qreal radius = m_options.cornerRadius;

    // A soft shadow, two points down: a few widening rings of fading black.
    const int rings = qMax(1, qRound(m_options.shadowRadius));
    painter.setPen(Qt::NoPen);
    for (int ring = rings; ring >= 1; --ring) {
        // The rings share the opacity: a shadow radius of 3 gives three rings of alpha 13, which
        // add up near the card. The minimum of one ring keeps the division valid for a radius of
        // 0.
        painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.15 / rings)));
        const qreal grow = 0.5 * ring;
        painter.drawRoundedRect(card.translated(0, shadowOffset).adjusted(-grow, -grow, grow, grow), radius + grow,
                                radius + grow);
    }
    QPainterPath face;
    face.addRoundedRect(card, radius, radius);
    painter.fillPath(face, Qt::white);

    QColor faint = secondaryText;
    if (m_options.isLoading) {
        painter.setPen(secondaryText);
        painter.setFont(captionFont(font(), true));
        painter.drawText(QRectF(card.left(), card.center().y() + 4, card.width(), 16), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("Loading..."));
    } else if (showsImage) {
        painter.save();
        // The clip rounds the image's corners like the face. It is dropped again by restore(),
        // before the border is drawn.
        painter.setClipPath(face);
        painter.drawImage(card, m_image);
        painter.restore();
    } else {
        faint.setAlphaF(0.5);
        const QPixmap symbol = Icons::pixmap(QStringLiteral("doc.text"), 24, faint, devicePixelRatioF());
        painter.drawPixmap(QPointF(card.center().x() - 12, card.center().y() - 22), symbol);
        painter.setPen(faint);
        painter.setFont(captionFont(font(), true));
        painter.drawText(QRectF(card.left(), card.center().y() + 8, card.width(), 16), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("Page %1").arg(m_options.pageNumber));
    }

    QColor border = secondaryText;
    border.setAlphaF(0.3);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the whole 1-wide stroke inside the card.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    painter.setPen(secondaryText);
    painter.setFont(captionFont(font(), m_options.compact));
    // Taken from the full frame and not from the fitted card, so numbers line up under pages of
    // different shapes. For a regular portrait card this is 156 + 6 = 162.
    const qreal labelTop = QRectF(cardRect()).bottom() + labelSpacing;
    painter.drawText(QRectF(0, labelTop, width(), labelHeight(m_options.compact)),
                     Qt::AlignHCenter | Qt::AlignTop, QString::number(m_options.pageNumber));
}

// The options are given by position, so a change to the order of the fields in Options must be
// made here too.
LoadingThumbnailView::LoadingThumbnailView(int pageNumber, bool isLandscape, bool compact, QWidget *parent)
    : PDFPageThumbnailView(QImage(), {pageNumber, true, isLandscape, compact, 4, 3}, parent)
{
}
