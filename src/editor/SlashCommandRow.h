#pragma once

#include "editor/SlashCommand.h"

#include <QWidget>

class QLabel;

// One command of the palette: symbol, name over description, and the shortcut
// hint. Reports hover and clicks; the palette decides what they mean.
class SlashCommandRow : public QWidget
{
    Q_OBJECT

public:
    SlashCommandRow(const SlashCommand &command, QWidget *parent = nullptr);

    const SlashCommand &command() const { return m_command; }
    // Selected by the keyboard, or under the mouse: both show the highlight.
    void setHighlight(bool selected, bool hovered);

Q_SIGNALS:
    void hovered(const QString &id);
    void unhovered();
    void clicked(const SlashCommand &command);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    SlashCommand m_command;
    QLabel *m_icon;
    bool m_selected = false;
    bool m_highlighted = false;
};

// Small helpers the palette shares with its rows.
namespace SlashPaletteStyle {
QColor color(const char *hex, qreal opacity = 1.0);
QLabel *label(const QString &text, int pixelSize, const QColor &color, QFont::Weight weight = QFont::Normal);
// A symbol drawn in one colour at a pixel size.
QPixmap symbol(const QString &name, int pixelSize, const QColor &color);
} // namespace SlashPaletteStyle
