/*
 * Builds the labels and close button that sheets share, with colours and actions supplied by the
 * caller.
 */
#include "onboarding/SheetParts.h"

#include "platform/Icons.h"

#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

namespace SheetParts {

QLabel *plainText(const QString &text, const QFont &font, const QColor &colour, bool wordWrap)
{
    // Has no parent, so the caller must place it in a layout or own it.
    auto *label = new QLabel;
    // QLabel's default would render text that looks like HTML as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wordWrap);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QToolButton *closeButton(const QColor &colour, qreal devicePixelRatio, std::function<void()> onClose, QWidget *parent)
{
    auto *close = new QToolButton(parent);
    close->setAutoRaise(true);
    close->setIcon(Icons::pixmap(QStringLiteral("xmark.circle.fill"), 20, colour, devicePixelRatio));
    close->setIconSize(QSize(20, 20));
    close->setToolTip(QCoreApplication::translate("SheetParts", "Close"));
    // The button shows only an icon, so screen readers need a name.
    close->setAccessibleName(close->toolTip());
    // An empty callback makes the click do nothing.
    QObject::connect(close, &QToolButton::clicked, close, [onClose] {
        if (onClose)
            onClose();
    });
    return close;
}

} // namespace SheetParts
