#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

// Appends style-sheet text in the one layout every generated sheet uses: a
// multi-line rule is the selector, " {", one declaration per line indented by
// four spaces and ended by ";", then "}" on its own line. Plain appends only,
// so equal inputs give equal bytes.
class CssWriter
{
public:
    explicit CssWriter(QString &out) : m_out(out) {}

    void open(const char *selector)
    {
        m_out += QLatin1String(selector);
        m_out += QLatin1String(" {\n");
    }
    void decl(const char *property, const QString &value)
    {
        m_out += QLatin1String("    ");
        m_out += QLatin1String(property);
        m_out += QLatin1String(": ");
        m_out += value;
        m_out += QLatin1String(";\n");
    }
    void decl(const char *property, const char *value) { decl(property, QString::fromLatin1(value)); }
    void close() { m_out += QLatin1Char('}'); }
    void text(const char *text) { m_out += QLatin1String(text); }
    void text(const QString &text) { m_out += text; }

    // "16px"
    static QString px(int64_t value) { return QString::number(value) + QLatin1String("px"); }
    // "16px 0"
    static QString pxZero(int64_t value) { return QString::number(value) + QLatin1String("px 0"); }
    // Shortest text that reads back to the same double, always with a fraction.
    static QString number(double value)
    {
        QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
        const bool plainInteger = !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
                                  && !text.contains(QLatin1Char('n'));
        if (plainInteger)
            text += QLatin1String(".0");
        return text;
    }

private:
    QString &m_out;
};
