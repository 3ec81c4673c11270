/*
 * Recognises raw HTML blocks by comparing the start of a line with fixed openings, and tells what
 * closes them. The kind that openedBy() finds is what endsOn() and endOf() work from. Nothing is
 * kept between calls, so a caller holds on to the kind while it goes through the lines.
 */
#include "document/RawHtmlBlock.h"

#include <array>

namespace RawHtmlBlock {

namespace {

constexpr std::array<QLatin1StringView, 3> elementNames = {QLatin1StringView("script"), QLatin1StringView("pre"),
                                                            QLatin1StringView("style")};

// The element name that opens `text` ("<pre …"), followed by white space,
// ">" or the line's end (anything, `loosely`); empty when none does.
QLatin1StringView elementOpening(QStringView text, bool loosely)
{
    for (const QLatin1StringView name : elementNames) {
        // mid() stops at the end of the text, so a line too short for the name simply compares
        // unequal.
        const QStringView tag = text.mid(1, name.size());
        if (tag.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const qsizetype after = 1 + name.size();
        // The size test also keeps at() below within range. In "<prefix" an "f" follows "pre", so
        // only the loose reading takes it.
        if (loosely || after >= text.size())
            return name;
        const QChar next = text.at(after);
        if (next == QLatin1Char('>') || next == QLatin1Char(' ') || next == QLatin1Char('\t')
            || next == QLatin1Char('\v') || next == QLatin1Char('\f') || next == QLatin1Char('\r')
            || next == QLatin1Char('\n'))
            return name;
    }
    return {};
}

} // namespace

Kind openedBy(QStringView text, bool loosely)
{
    if (!text.startsWith(QLatin1Char('<')))
        return Kind::none;
    // This and the comment test must come before the "<!" branch, which returns for whatever it
    // gets and would give none for "[" or "-".
    if (text.startsWith(QLatin1String("<![CDATA[")))
        return Kind::cdata;
    if (text.startsWith(QLatin1String("<!--")))
        return Kind::comment;
    if (text.startsWith(QLatin1String("<?")))
        return Kind::instruction;
    if (text.size() > 2 && text.at(1) == QLatin1Char('!')) {
        const QChar letter = text.at(2);
        const bool upper = letter >= QLatin1Char('A') && letter <= QLatin1Char('Z');
        const bool lower = letter >= QLatin1Char('a') && letter <= QLatin1Char('z');
        // "<!doctype html>" is a declaration only when read loosely, "<!DOCTYPE html>" either way.
        return upper || (loosely && lower) ? Kind::declaration : Kind::none;
    }
    return elementOpening(text, loosely).isEmpty() ? Kind::none : Kind::element;
}

bool endsOn(Kind kind, QStringView line)
{
    switch (kind) {
    case Kind::none:
        return false;
    case Kind::element:
        // Tries each "</" in turn: in "</b></pre>" the one at 0 fits no name, and the search goes
        // on from 2 to the one at 4. The ">" must follow the name directly.
        for (qsizetype at = line.indexOf(QLatin1String("</")); at >= 0; at = line.indexOf(QLatin1String("</"), at + 2)) {
            for (const QLatin1StringView name : elementNames) {
                if (line.mid(at + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0
                    && line.mid(at + 2 + name.size(), 1) == QLatin1String(">"))
                    return true;
            }
        }
        return false;
    case Kind::comment:
        return line.contains(QLatin1String("-->"));
    case Kind::instruction:
        return line.contains(QLatin1String("?>"));
    case Kind::declaration:
        return line.contains(QLatin1Char('>'));
    case Kind::cdata:
        return line.contains(QLatin1String("]]>"));
    }
    return false;
}

QString endOf(Kind kind, QStringView text)
{
    switch (kind) {
    case Kind::none:
        return {};
    case Kind::element:
        // Only this kind needs `text`, to close with the name it was opened by: "<PRE class" gives
        // "</pre>".
        return QLatin1String("</") + elementOpening(text, false).toString().toLower() + QLatin1Char('>');
    case Kind::comment:
        return QStringLiteral("-->");
    case Kind::instruction:
        return QStringLiteral("?>");
    case Kind::declaration:
        return QStringLiteral(">");
    case Kind::cdata:
        return QStringLiteral("]]>");
    }
    return {};
}

} // namespace RawHtmlBlock
