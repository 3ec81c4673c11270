#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class AIChatViewModel;
class QLabel;
class QMimeData;
class QScrollArea;
class QToolButton;
class QWidget;

// Small building blocks the panel's views share.
namespace PanelWidgets {

// The platform's system font at `points` points.
QFont systemFont(qreal points, QFont::Weight weight = QFont::Normal);

// A colour as a style-sheet value, with `alpha` multiplied in.
QString css(const QColor &colour, qreal alpha = 1.0);

// A label showing a bundled symbol `size` pixels square in `colour`.
QLabel *symbolLabel(const QString &symbol, int size, const QColor &colour, QWidget *parent = nullptr);
void setSymbol(QLabel *label, const QString &symbol, int size, const QColor &colour);

// A label showing a bundled symbol filled with the style kit's gradient.
QLabel *gradientSymbolLabel(const QString &symbol, int size, QWidget *parent = nullptr);

// A frameless vertical page on the panel's own background: the content
// follows the width, wraps and scrolls; `showIndicator` keeps the bar shown.
// Takes `content`.
void setUpScrollingPage(QScrollArea &area, QWidget *content, bool showIndicator);

// A label of outside or fixed text, never read as rich text.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &colour, QWidget *parent = nullptr);

// A chrome-less symbol button; Tab reaches it, a click leaves the focus
// where it was, and its tooltip names it for assistive tools.
QToolButton *symbolButton(const QString &symbol, int size, const QColor &colour, const QString &tooltip,
                          QWidget *parent = nullptr);
void setButtonLook(QToolButton *button, const QString &symbol, int size, const QColor &colour,
                   const QString &tooltip);

// The local files of a drag, in drop order; none unless it carries a URI list.
QStringList localFiles(const QMimeData *mime);

// The files a drop on the chat attaches: the drag's local files, else the
// vault file a row of the vault's file list carries, found inside the open
// vault (none when it lies elsewhere).
QStringList droppedFiles(const QMimeData *mime, const AIChatViewModel *chat);

} // namespace PanelWidgets
