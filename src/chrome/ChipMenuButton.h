#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QToolButton>

class QMenu;

// A pull-down menu of the preview pane bar whose label is a small row of
// symbols and texts on a rounded chip: paper size, margins, preview font,
// document type and export. The menu opens on press and has no indicator.
class ChipMenuButton : public QToolButton
{
    Q_OBJECT

public:
    // One piece of the label: a symbol (by name) or a text, at `size` points.
    struct Part
    {
        QString symbol;
        QString text;
        int size = 10;
        QFont::Weight weight = QFont::Normal;
        QColor colour; // invalid: the chip's foreground
    };

    struct Look
    {
        QColor foreground;
        QColor fill = Qt::transparent;
        QColor outline = Qt::transparent;
        int horizontalInset = 6;
        int verticalInset = 3;
        int spacing = 3;
    };

    explicit ChipMenuButton(const QString &help, QWidget *parent = nullptr);

    void setLabel(const QList<Part> &parts, const Look &look);
    const QList<Part> &parts() const { return m_parts; }
    const Look &look() const { return m_look; }
    // The label's texts, joined by spaces (what a reader of the bar sees).
    QString labelText() const;
    QMenu *popup() const { return m_menu; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;
    // A narrow bar shortens the chip's words with "…" before anything is cut
    // off: the symbols and the frame stay whole.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int partWidth(const Part &part) const;
    // The widths the parts get in a chip `available` wide: texts give up
    // space from the last one back, symbols never do.
    QList<int> fittedWidths(int available) const;
    QFont partFont(const Part &part) const;

    QMenu *m_menu;
    QList<Part> m_parts;
    Look m_look;
    bool m_hovered = false;
};
