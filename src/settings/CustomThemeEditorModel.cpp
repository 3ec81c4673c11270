/*
 * Holds the edited values of one theme as loose fields, takes changes through the setters and
 * builds a complete theme again on demand. Setters drop a value equal to the current one and
 * otherwise emit changed() after storing it, so listeners read the new state. Colour text is kept
 * exactly as given and judged separately by colorError() and canSave(), which lets a form show
 * half-typed input. The static helpers are independent of that state: they build the font list,
 * match a stack to an entry of it and turn a picked colour into text.
 */
#include "settings/CustomThemeEditorModel.h"

#include "document/ThemeColor.h"

#include <QCoreApplication>

namespace {

// The enum value is the slot in m_colors, so the enumerators and the colour list in the
// constructor must keep the same order: links is 3 and linkColor stands fourth.
int indexOf(CustomThemeEditorModel::ColorField field)
{
    return int(field);
}

// The name ends up between single quotes in a CSS font list. A quote would end the string early,
// as in "O'Neil Sans", a backslash would start an escape, and an empty name would give a stack
// without a family.
bool isUsableFamilyName(const QString &family)
{
    for (const QChar c : {QLatin1Char('\''), QLatin1Char('\\'), QLatin1Char(';'), QLatin1Char('{'),
                          QLatin1Char('}'), QLatin1Char('<')}) {
        if (family.contains(c))
            return false;
    }
    return !family.isEmpty();
}

} // namespace

// The size is cut to a whole number but not clamped here; the limits apply in setBaseFontSize().
CustomThemeEditorModel::CustomThemeEditorModel(const DocumentTheme &theme, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
    , m_themeName(theme.displayName)
    , m_colors{theme.backgroundColor, theme.bodyTextColor,       theme.headingColor,
               theme.linkColor,       theme.codeBackgroundColor, theme.codeTextColor}
    , m_baseFontSize(int(theme.baseFontSize))
    , m_bodyFont(theme.bodyFontFamily)
    , m_headingFont(theme.headingFontFamily)
{
}

void CustomThemeEditorModel::setThemeName(const QString &name)
{
    if (name == m_themeName)
        return;
    m_themeName = name;
    Q_EMIT changed();
}

QString CustomThemeEditorModel::color(ColorField field) const
{
    return m_colors[indexOf(field)];
}

// Text that is no colour is stored as well and signalled like any other, so colorError() can
// report on what the user sees.
void CustomThemeEditorModel::setColor(ColorField field, const QString &text)
{
    if (m_colors[indexOf(field)] == text)
        return;
    m_colors[indexOf(field)] = text;
    Q_EMIT changed();
}

void CustomThemeEditorModel::setBaseFontSize(int size)
{
    // Clamping comes before the comparison, so asking for 30 while the size is already 24 counts
    // as no change and emits nothing.
    size = qBound(smallestFontSize, size, largestFontSize);
    if (size == m_baseFontSize)
        return;
    m_baseFontSize = size;
    Q_EMIT changed();
}

void CustomThemeEditorModel::setBodyFont(const QString &stack)
{
    if (stack == m_bodyFont)
        return;
    m_bodyFont = stack;
    Q_EMIT changed();
}

void CustomThemeEditorModel::setHeadingFont(const QString &stack)
{
    if (stack == m_headingFont)
        return;
    m_headingFont = stack;
    Q_EMIT changed();
}

DocumentTheme CustomThemeEditorModel::updatedTheme() const
{
    // Starting from a copy carries over each field the editor does not touch.
    DocumentTheme theme = m_theme;
    theme.displayName = m_themeName;
    theme.backgroundColor = color(ColorField::background);
    theme.bodyTextColor = color(ColorField::text);
    theme.headingColor = color(ColorField::headings);
    theme.linkColor = color(ColorField::links);
    // The hover colour has no field of its own and follows the link colour, as the table header
    // background follows the code background below.
    theme.linkHoverColor = color(ColorField::links);
    theme.codeBackgroundColor = color(ColorField::codeBackground);
    theme.codeTextColor = color(ColorField::codeText);
    theme.tableHeaderBackground = color(ColorField::codeBackground);
    theme.bodyFontFamily = m_bodyFont;
    theme.headingFontFamily = m_headingFont;
    theme.baseFontSize = m_baseFontSize;
    // The heading spacing and the table border have no control here, so they
    // keep the theme's own values: saving an untouched theme leaves it as it was.
    return theme;
}

QString CustomThemeEditorModel::colorError(ColorField field) const
{
    if (ThemeColor::isCssColor(color(field)))
        return {};
    // The context is named explicitly because tr() would look the text up under this class's own
    // name.
    return QCoreApplication::translate("CustomThemeEditor", "Not a colour: use #1a2b3c, a name or rgb(26, 43, 60).");
}

bool CustomThemeEditorModel::canSave() const
{
    // Blanks are trimmed for this test only: "   " is refused, while " Night " passes and keeps
    // its blanks in the saved theme.
    if (m_themeName.trimmed().isEmpty())
        return false;
    for (ColorField field : colorFields) {
        if (!colorError(field).isEmpty())
            return false;
    }
    // The theme's own check runs last, on the assembled result, so it sees the edited values
    // together with those carried over.
    return updatedTheme().isValid();
}

QString CustomThemeEditorModel::caption(ColorField field)
{
    switch (field) {
    case ColorField::background:
        return QCoreApplication::translate("CustomThemeEditor", "Background");
    case ColorField::text:
        return QCoreApplication::translate("CustomThemeEditor", "Text");
    case ColorField::headings:
        return QCoreApplication::translate("CustomThemeEditor", "Headings");
    case ColorField::links:
        return QCoreApplication::translate("CustomThemeEditor", "Links");
    case ColorField::codeBackground:
        return QCoreApplication::translate("CustomThemeEditor", "Code BG");
    case ColorField::codeText:
        return QCoreApplication::translate("CustomThemeEditor", "Code Text");
    }
    // Reached only for a value outside the enum. Without a default case, compilers that check enum
    // switches can point out a field that has no caption.
    return {};
}

// The list is taken by value because it is sorted and thinned out here. An installed "Menlo" adds
// nothing, since a fixed entry has that label, while "Avenir" becomes the value 'Avenir',
// sans-serif with the label Avenir.
QList<CustomThemeEditorModel::FontOption> CustomThemeEditorModel::fontOptions(QStringList families)
{
    QList<FontOption> options = {
        {QStringLiteral("-apple-system, BlinkMacSystemFont, 'Segoe UI', Helvetica, Arial, sans-serif"),
         QStringLiteral("System (Default)")},
        {QStringLiteral("'Space Grotesk', -apple-system, sans-serif"), QStringLiteral("Space Grotesk")},
        {QStringLiteral("Georgia, 'Times New Roman', serif"), QStringLiteral("Georgia")},
        {QStringLiteral("Palatino, 'Palatino Linotype', serif"), QStringLiteral("Palatino")},
        {QStringLiteral("'Helvetica Neue', Helvetica, Arial, sans-serif"), QStringLiteral("Helvetica Neue")},
        {QStringLiteral("'SF Mono', SFMono-Regular, Menlo, monospace"), QStringLiteral("SF Mono")},
        {QStringLiteral("Menlo, Monaco, 'Courier New', monospace"), QStringLiteral("Menlo")},
    };
    QStringList fixedLabels;
    for (const FontOption &option : options)
        fixedLabels.append(option.label);
    // By code point, not by the locale's collation.
    std::sort(families.begin(), families.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    families.removeDuplicates();
    for (const QString &family : std::as_const(families)) {
        if (fixedLabels.contains(family) || !isUsableFamilyName(family))
            continue;
        options.append({QLatin1Char('\'') + family + QStringLiteral("', sans-serif"), family});
    }
    return options;
}

QString CustomThemeEditorModel::firstFontFamily(const QString &stack)
{
    QString family = stack.section(QLatin1Char(','), 0, 0).trimmed();
    // Quotes are removed only as a matching pair. The length test keeps a lone quote character
    // from counting as both the opening and the closing one.
    if (family.size() >= 2 && (family.front() == u'\'' || family.front() == u'"') && family.back() == family.front())
        family = family.mid(1, family.size() - 2);
    return family;
}

// An exact match anywhere in the list beats an earlier entry that merely shares the first family.
// "georgia, serif" equals no fixed stack, so the second pass compares "georgia" without regard to
// case and returns 2, the Georgia entry.
int CustomThemeEditorModel::fontOptionIndex(const QList<FontOption> &options, const QString &stack)
{
    for (int i = 0; i < options.size(); ++i) {
        if (options[i].value == stack)
            return i;
    }
    const QString family = firstFontFamily(stack);
    if (family.isEmpty())
        return -1;
    for (int i = 0; i < options.size(); ++i) {
        if (firstFontFamily(options[i].value).compare(family, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString CustomThemeEditorModel::panelText(const QColor &colour)
{
    QColor srgb = colour.toRgb();
    if (!srgb.isValid())
        srgb = colour;
    // Truncation makes 0.5 into 127.5, then 127, written as 7F; rounding would give 80. Alpha is
    // not part of the text.
    const auto channel = [](float component) { return int(component * 255.0f); };
    return QString::asprintf("#%02X%02X%02X", channel(srgb.redF()), channel(srgb.greenF()), channel(srgb.blueF()));
}
