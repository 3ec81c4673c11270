/*
 * Creates and restyles the labels, buttons and scrolling pages of the panel, and reads file paths
 * out of drags. symbolLabel and symbolButton create a widget and pass it to setSymbol or
 * setButtonLook, which callers can use again to change the look in place, as ContextViewer does
 * with its header symbol. Pixmaps are made for the pixel ratio the widget has at that moment. For
 * a drop, droppedFiles asks localFiles first and turns to the vault only when that finds nothing.
 */
#include "ai/panel/PanelWidgets.h"

#include "ai/engine/AIChatViewModel.h"
#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "style/StyleKit.h"
#include "vault/VaultFile.h"

#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

namespace PanelWidgets {

QFont systemFont(qreal points, QFont::Weight weight)
{
    QFont font;
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QString css(const QColor &colour, qreal alpha)
{
    // The colour's own alpha times `alpha`, as a fraction: opaque red at 0.5 gives "rgba(255, 0,
    // 0, 0.500)". QString::number ignores the locale, so the separator is a point, as a style
    // sheet needs.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(QString::number(colour.alphaF() * alpha, 'f', 3));
}

static qreal ratio(const QWidget *widget)
{
    // Without a widget to ask, one image pixel per logical pixel is assumed.
    return widget ? widget->devicePixelRatioF() : 1.0;
}

QLabel *symbolLabel(const QString &symbol, int size, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    setSymbol(label, symbol, size, colour);
    return label;
}

void setSymbol(QLabel *label, const QString &symbol, int size, const QColor &colour)
{
    label->setPixmap(Icons::pixmap(symbol, size, colour, ratio(label)));
    label->setFixedSize(size, size);
}

QLabel *gradientSymbolLabel(const QString &symbol, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    // The gradient is laid over the same square as the symbol, so its full range falls within it.
    label->setPixmap(Icons::pixmap(symbol, size, StyleKit::styleGradient(QRectF(0, 0, size, size)), ratio(label)));
    return label;
}

void setUpScrollingPage(QScrollArea &area, QWidget *content, bool showIndicator)
{
    area.setFrameShape(QFrame::NoFrame);
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bar does not stop the page from scrolling by wheel.
    area.setVerticalScrollBarPolicy(showIndicator ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    area.viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    area.setWidget(content);
}

QLabel *plainLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // QLabel's default format would render text that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QToolButton *symbolButton(const QString &symbol, int size, const QColor &colour, const QString &tooltip,
                          QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    setButtonLook(button, symbol, size, colour, tooltip);
    return button;
}

void setButtonLook(QToolButton *button, const QString &symbol, int size, const QColor &colour,
                   const QString &tooltip)
{
    button->setIcon(QIcon(Icons::pixmap(symbol, size, colour, ratio(button))));
    button->setIconSize(QSize(size, size));
    // The tip may name a file ("Remove <name>").
    button->setToolTip(plainToolTip(tooltip));
    // Takes the tip as passed in, without the plainToolTip step.
    button->setAccessibleName(tooltip);
}

QStringList localFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasFormat(QStringLiteral("text/uri-list")))
        return files;
    for (const QUrl &url : mime->urls()) {
        // Other addresses in the same drag, such as web links, are skipped.
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

QStringList droppedFiles(const QMimeData *mime, const AIChatViewModel *chat)
{
    QStringList files = localFiles(mime);
    // Local files win: a drag that carries both kinds yields only those. A null chat rules out
    // just the vault lookup.
    if (!files.isEmpty() || !mime || !chat || !mime->hasFormat(vaultFileMimeType))
        return files;
    // The payload is read as UTF-8 and resolved by the chat model; an empty answer adds nothing.
    const QString path = chat->vaultFilePath(QString::fromUtf8(mime->data(vaultFileMimeType)));
    if (!path.isEmpty())
        files << path;
    return files;
}

} // namespace PanelWidgets
