#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Reads CSS text into tokens exactly as a browser's tokenizer does (escapes,
// comments, strings cut short by a line break, url() in its two forms,
// numbers and their units), keeping where in the text each token stands, so
// that a filter can judge what a browser will read and still leave the rest
// of the text as written.
namespace CssTokenizer {

enum class Kind {
    whitespace,
    ident,
    function,      // "name(": value is the name
    atKeyword,     // "@name": value is the name
    hash,          // "#name": value is the name
    string,        // value is the text between the quotes
    badString,     // a string a line break ended
    url,           // url(…) without quotes: value is the address
    badUrl,
    number,        // value holds the text; see `number` and `integer`
    percentage,
    dimension,     // value is the unit
    delim,         // one character, as value
    cdo,           // "<!--"
    cdc,           // "-->"
    colon,
    semicolon,
    comma,
    openSquare,
    closeSquare,
    openParen,
    closeParen,
    openCurly,
    closeCurly,
};

struct Token
{
    Kind kind = Kind::delim;
    // The token's text is [start, end) of the source; comments between
    // tokens belong to none.
    qsizetype start = 0;
    qsizetype end = 0;
    // Names, strings and addresses with escapes undone (not lower-cased).
    QString value;
    // For numbers, percentages and dimensions.
    double number = 0;
    bool integer = false;
};

// Every token of `css`, in order.
QList<Token> tokenize(QStringView css);

// Whether `name` (a token's value) is `lowerAscii` in any letter case.
bool nameIs(const QString &name, QLatin1StringView lowerAscii);

} // namespace CssTokenizer
