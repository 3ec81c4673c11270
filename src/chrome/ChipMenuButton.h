#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QToolButton>

class QMenu;

// A pull-down menu of the preview pane bar whose label is a small row of
// symbols and texts on a rounded chip: paper size, margins, preview font,
// document type and export. The menu opens on press and has no indicator.
// In a narrow bar the chip shows its symbols only and its words move to the
// tooltip; it never shortens them.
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

    void setIconOnly(bool iconOnly);
    bool isIconOnly() const { return m_iconOnly; }
    // Whether the label has words to drop.
    bool hasText() const;
    // The chip's width with its words and with its symbols only.
    int fullWidth() const;
    int iconOnlyWidth() const;

    void setLabel(const QList<Part> &parts, const Look &look);
    const QList<Part> &parts() const { return m_parts; }
    const Look &look() const { return m_look; }
    // The label's texts, joined by spaces (what a reader of the bar sees).
    QString labelText() const;
    QMenu *popup() const { return m_menu; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;
    // The bar decides the chip's form; a layout never squeezes it.
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void hoveredChanged(bool hovered);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int partWidth(const Part &part) const;
    int labelWidth(bool withText) const;
    bool isShown(const Part &part) const { return !m_iconOnly || !part.symbol.isEmpty(); }
    QFont partFont(const Part &part) const;
    void refreshToolTip();

    QMenu *m_menu;
    QString m_help;
    QList<Part> m_parts;
    Look m_look;
    bool m_hovered = false;
    bool m_iconOnly = false;
};
