#pragma once

#include <QColor>
#include <QFont>
#include <QToolButton>

class QMenu;

// A pull-down menu of the pane bars: the label (a symbol or a short text) in
// the pane-bar button style, inactive, with no menu indicator; the menu opens
// on press. The menu is filled by its owner, if wanted each time it opens.
class PaneBarMenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit PaneBarMenuButton(const QString &help, QWidget *parent = nullptr);

    // A symbol label in `colour`.
    void setSymbol(const QString &symbol, const QColor &colour);
    // A text label in `font` and `colour`.
    void setLabelText(const QString &text, const QFont &font, const QColor &colour);
    QString symbol() const { return m_symbol; }

    QMenu *popup() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMenu *m_menu;
    QString m_symbol;
    QString m_labelText;
    QFont m_labelFont;
    QColor m_colour;
};
