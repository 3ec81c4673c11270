#pragma once

#include "document/DocumentTheme.h"

#include <QColor>
#include <QObject>
#include <QStringList>

#include <array>

// The working values of the custom theme editor: what the form shows, what
// the preview draws and what "Save Theme" hands back. Nothing is stored here.
class CustomThemeEditorModel : public QObject
{
    Q_OBJECT

public:
    enum class ColorField { background, text, headings, links, codeBackground, codeText };
    static constexpr std::array<ColorField, 6> colorFields{ColorField::background, ColorField::text,
                                                           ColorField::headings,   ColorField::links,
                                                           ColorField::codeBackground, ColorField::codeText};
    static constexpr int smallestFontSize = 8;
    static constexpr int largestFontSize = 24;

    struct FontOption
    {
        QString value; // the CSS font stack stored in the theme
        QString label;
        bool operator==(const FontOption &) const = default;
    };

    explicit CustomThemeEditorModel(const DocumentTheme &theme, QObject *parent = nullptr);

    const DocumentTheme &theme() const { return m_theme; }

    QString themeName() const { return m_themeName; }
    void setThemeName(const QString &name);
    QString color(ColorField field) const;
    void setColor(ColorField field, const QString &text);
    int baseFontSize() const { return m_baseFontSize; }
    void setBaseFontSize(int size);
    QString bodyFont() const { return m_bodyFont; }
    void setBodyFont(const QString &stack);
    QString headingFont() const { return m_headingFont; }
    void setHeadingFont(const QString &stack);

    // The edited theme: the given theme with the working values put in.
    DocumentTheme updatedTheme() const;
    // Why a colour's text cannot be saved, or empty when it can.
    QString colorError(ColorField field) const;
    // A name that is not only blanks, and colours a page may receive.
    bool canSave() const;

    static QString caption(ColorField field);
    // The seven fixed stacks, then every family (sorted by code point) not
    // named like one of them, as 'Family', sans-serif. Families whose names
    // cannot stand inside a CSS font list are left out.
    static QList<FontOption> fontOptions(QStringList families);
    // The option a theme's font stack shows as: the one with that very stack,
    // else the one whose first family is the stack's (a built-in theme may
    // add fallbacks of its own), else -1.
    static int fontOptionIndex(const QList<FontOption> &options, const QString &stack);
    // The first family a CSS font stack names, without its quotes.
    static QString firstFontFamily(const QString &stack);
    // The colour panel's colour as the row's text: "#RRGGBB", each channel cut
    // toward zero.
    static QString panelText(const QColor &colour);

Q_SIGNALS:
    void changed();

private:
    DocumentTheme m_theme;
    QString m_themeName;
    std::array<QString, 6> m_colors;
    int m_baseFontSize;
    QString m_bodyFont;
    QString m_headingFont;
};
