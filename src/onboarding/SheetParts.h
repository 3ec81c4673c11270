#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

class QLabel;
class QToolButton;
class QWidget;

// Pieces the onboarding sheets and small windows share.
namespace SheetParts {

// Text shown verbatim (never as rich text) in a font and colour.
QLabel *plainText(const QString &text, const QFont &font, const QColor &colour, bool wordWrap = false);

// The round close button of a sheet's header, named "Close".
QToolButton *closeButton(const QColor &colour, qreal devicePixelRatio, std::function<void()> onClose,
                         QWidget *parent = nullptr);

} // namespace SheetParts
