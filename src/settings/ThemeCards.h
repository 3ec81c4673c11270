#pragma once

#include "document/DocumentTheme.h"

#include <QAbstractButton>
#include <QFrame>

#include <functional>

class QLabel;

// One card of the theme grid: a swatch with "Aa" in the theme's colours, the
// name, "Dark" or "Light", and a checkmark while it is the theme in use.
class ThemeSelectionCard : public QAbstractButton
{
    Q_OBJECT

public:
    ThemeSelectionCard(const DocumentTheme &theme, bool isSelected, std::function<void()> action,
                       QWidget *parent = nullptr);

    const DocumentTheme &theme() const { return m_theme; }
    bool isSelected() const { return m_isSelected; }
    bool isHovered() const { return m_isHovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Where the name goes in a card this wide: beside the swatch, wrapped.
    QRectF nameRect(int cardWidth) const;

    DocumentTheme m_theme;
    bool m_isSelected;
    bool m_isHovered = false;
};

// Sample text in a theme's colours: a heading, a sentence with bold and
// italic, a link and a code block.
class ThemePreviewCard : public QFrame
{
    Q_OBJECT

public:
    explicit ThemePreviewCard(const DocumentTheme &theme, QWidget *parent = nullptr);

    void setTheme(const DocumentTheme &theme);
    const DocumentTheme &theme() const { return m_theme; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyColours();

    DocumentTheme m_theme;
    QLabel *m_heading;
    QLabel *m_body;
    QLabel *m_link;
    QLabel *m_code;
};

// A theme colour as the cards draw it (the theme colour rule).
QColor themeCardColor(const QString &text);
