#include "editor/SpellChecker.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <hunspell.hxx>

SpellChecker::SpellChecker()
    : SpellChecker(QStringLiteral("/usr/share/hunspell/en_US.aff"), QStringLiteral("/usr/share/hunspell/en_US.dic"))
{
}

SpellChecker::SpellChecker(const QString &affixPath, const QString &dictionaryPath)
{
    if (QFile::exists(affixPath) && QFile::exists(dictionaryPath)) {
        m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(affixPath).constData(),
                                                QFile::encodeName(dictionaryPath).constData());
        // The program's own name, the key name its texts use and the words
        // of its notes.
        for (const char *word : {"tallowPress", "Ctrl", "backlink", "backlinks", "wikilink", "wikilinks", "callout",
                                 "callouts", "rescan"})
            m_hunspell->add(word);
    }
}

SpellChecker::~SpellChecker() = default;

QFuture<std::shared_ptr<SpellChecker>> SpellChecker::loadShared()
{
    static const QFuture<std::shared_ptr<SpellChecker>> loading =
        QtConcurrent::run([] { return std::make_shared<SpellChecker>(); });
    return loading;
}

bool SpellChecker::isCorrect(const QString &word)
{
    if (!m_hunspell || word.isEmpty())
        return true;
    const auto cached = m_cache.constFind(word);
    if (cached != m_cache.constEnd())
        return *cached;
    const bool correct = m_hunspell->spell(word.toStdString());
    m_cache.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word)
{
    QStringList result;
    if (!m_hunspell || word.isEmpty())
        return result;
    for (const std::string &suggestion : m_hunspell->suggest(word.toStdString()))
        result << QString::fromStdString(suggestion);
    return result;
}

namespace {

// "span style=…", "/div", "br/": the inside of a raw HTML tag, whose names
// and attributes are markup, not prose.
bool isHtmlTag(QStringView inside)
{
    if (inside.startsWith(QLatin1Char('/')))
        inside = inside.mid(1);
    int nameLength = 0;
    while (nameLength < inside.size()
           && (inside.at(nameLength).isLetterOrNumber() || inside.at(nameLength) == QLatin1Char('-'))
           && inside.at(nameLength).unicode() < 128)
        ++nameLength;
    if (nameLength == 0 || !inside.at(0).isLetter())
        return false;
    return nameLength == inside.size() || inside.at(nameLength).isSpace() || inside.at(nameLength) == QLatin1Char('/');
}

// Acronyms ("PNG", "HTML") and names with inner capitals ("tallowPress",
// "iPhone") are names, not words a dictionary knows.
bool isAcronymOrName(QStringView word)
{
    int letters = 0;
    int capitals = 0;
    bool innerCapital = false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        if (!word.at(k).isLetter())
            continue;
        ++letters;
        if (word.at(k).isUpper()) {
            ++capitals;
            innerCapital = innerCapital || k > 0;
        }
    }
    return innerCapital || (letters >= 2 && capitals == letters);
}

// A token with a dot between two letters or digits is a file name ("cat.png",
// an image's alt text as pasted), a host ("example.org") or an abbreviation
// ("e.g."): none is a word to look up.
bool isFileName(QStringView token)
{
    for (qsizetype dot = token.indexOf(QLatin1Char('.'), 1); dot > 0 && dot + 1 < token.size();
         dot = token.indexOf(QLatin1Char('.'), dot + 1)) {
        if (token.at(dot - 1).isLetterOrNumber() && token.at(dot + 1).isLetterOrNumber())
            return true;
    }
    return false;
}

// Where the span that opens at `i` ends (just past its closing text), or -1
// when nothing opens there: code spans, wikilinks, autolinks, and
// whitespace-delimited tokens that are addresses or file paths.
int skippedSpanEnd(const QString &line, int i)
{
    const int size = int(line.size());
    const QChar c = line.at(i);
    if (c == QLatin1Char('`')) {
        int ticks = 0;
        while (i + ticks < size && line.at(i + ticks) == QLatin1Char('`'))
            ++ticks;
        const qsizetype close = line.indexOf(QString(ticks, QLatin1Char('`')), i + ticks);
        return close < 0 ? size : int(close) + ticks;
    }
    if (c == QLatin1Char('[') && line.mid(i, 2) == QLatin1String("[[")) {
        // The target is a note's name; an alias after "|" is prose.
        const qsizetype close = line.indexOf(QLatin1String("]]"), i + 2);
        const qsizetype bar = line.indexOf(QLatin1Char('|'), i + 2);
        if (close < 0)
            return -1;
        return bar >= 0 && bar < close ? int(bar) + 1 : int(close) + 2;
    }
    if (c == QLatin1Char('<')) {
        const qsizetype close = line.indexOf(QLatin1Char('>'), i + 1);
        const QStringView inside = close < 0 ? QStringView() : QStringView(line).mid(i + 1, close - i - 1);
        if (inside.contains(QLatin1Char(':')) || inside.contains(QLatin1Char('@')) || isHtmlTag(inside))
            return int(close) + 1;
        return -1;
    }
    // A link's text is prose; its destination ("[text](path)", "![alt](file.png)"),
    // title and all, is not.
    if (c == QLatin1Char('(') && i > 0 && line.at(i - 1) == QLatin1Char(']')) {
        int depth = 0;
        for (int end = i; end < size; ++end) {
            if (line.at(end) == QLatin1Char('\\'))
                ++end;
            else if (line.at(end) == QLatin1Char('('))
                ++depth;
            else if (line.at(end) == QLatin1Char(')') && --depth == 0)
                return end + 1;
        }
        return -1;
    }
    const bool opensLink = c == QLatin1Char('[') || c == QLatin1Char('!');
    const QChar before = i == 0 ? QChar(u' ') : line.at(i - 1);
    if (!opensLink && (before.isSpace() || before == QLatin1Char('(') || before == QLatin1Char('['))) {
        int end = i;
        while (end < size && !line.at(end).isSpace() && line.at(end) != QLatin1Char(')')
               && line.at(end) != QLatin1Char(']'))
            ++end;
        const QStringView token = QStringView(line).mid(i, end - i);
        if (token.startsWith(QLatin1String("www.")) || token.contains(QLatin1Char('/'))
            || token.contains(QLatin1Char('\\')) || token.startsWith(QLatin1Char('~')) || isFileName(token))
            return end;
    }
    return -1;
}

// Where an unescaped "$$" starts at or after `from`, or -1.
qsizetype displayDelimiter(const QString &line, qsizetype from)
{
    for (qsizetype i = from; i + 1 < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('\\'))
            ++i;
        else if (line.at(i) == QLatin1Char('$') && line.at(i + 1) == QLatin1Char('$'))
            return i;
    }
    return -1;
}

// The formulas of a line as [start, end) spans, and whether the line ends
// inside a display formula. Code spans hold no formula.
struct LineMath
{
    QList<std::pair<int, int>> spans;
    bool endsInDisplay = false;
};

LineMath lineMath(const QString &line, bool inDisplay)
{
    LineMath math;
    const int size = int(line.size());
    int i = 0;
    if (inDisplay) {
        // A blank line ends a formula that never closed.
        if (line.trimmed().isEmpty())
            return math;
        const qsizetype close = displayDelimiter(line, 0);
        if (close < 0) {
            math.spans.append({0, size});
            math.endsInDisplay = true;
            return math;
        }
        i = int(close) + 2;
        math.spans.append({0, i});
    }
    while (i < size) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\')) {
            i += 2;
        } else if (c == QLatin1Char('`')) {
            int ticks = 0;
            while (i + ticks < size && line.at(i + ticks) == QLatin1Char('`'))
                ++ticks;
            const qsizetype close = line.indexOf(QString(ticks, QLatin1Char('`')), i + ticks);
            i = close < 0 ? i + ticks : int(close) + ticks;
        } else if (c == QLatin1Char('$') && i + 1 < size && line.at(i + 1) == QLatin1Char('$')) {
            const qsizetype close = displayDelimiter(line, i + 2);
            if (close < 0) {
                math.spans.append({i, size});
                math.endsInDisplay = true;
                return math;
            }
            math.spans.append({i, int(close) + 2});
            i = int(close) + 2;
        } else if (c == QLatin1Char('$') && i + 1 < size && !line.at(i + 1).isSpace()) {
            qsizetype close = i + 1;
            while (close < size && line.at(close) != QLatin1Char('$'))
                close += line.at(close) == QLatin1Char('\\') ? 2 : 1;
            const bool closes = close < size && !line.at(close - 1).isSpace()
                && (close + 1 >= size || (!line.at(close + 1).isDigit() && line.at(close + 1) != QLatin1Char('$')));
            if (closes) {
                math.spans.append({i, int(close) + 1});
                i = int(close) + 1;
            } else {
                ++i;
            }
        } else {
            ++i;
        }
    }
    return math;
}

// The installed dictionary is for a Latin-script language: words in any
// other script are none of its business.
bool isInDictionaryScript(QStringView word)
{
    for (const QChar c : word) {
        if (!c.isLetter())
            continue;
        const QChar::Script script = c.script();
        if (script != QChar::Script_Latin && script != QChar::Script_Common && script != QChar::Script_Inherited)
            return false;
    }
    return true;
}

} // namespace

bool SpellChecker::endsInDisplayMath(const QString &line, bool inDisplayMath)
{
    return lineMath(line, inDisplayMath).endsInDisplay;
}

QList<SpellChecker::WordRange> SpellChecker::words(const QString &line, bool inDisplayMath)
{
    QList<WordRange> result;
    const int size = int(line.size());
    const QList<std::pair<int, int>> formulas = lineMath(line, inDisplayMath).spans;
    qsizetype formula = 0;
    int i = 0;
    while (i < size) {
        while (formula < formulas.size() && formulas.at(formula).second <= i)
            ++formula;
        if (formula < formulas.size() && formulas.at(formula).first <= i) {
            i = formulas.at(formula).second;
            continue;
        }
        if (const int skipped = skippedSpanEnd(line, i); skipped > i) {
            i = skipped;
            continue;
        }
        if (!line.at(i).isLetter()) {
            // Skip a whole URL or path-like token, and anything else that is no word.
            if (line.at(i) == QLatin1Char(':') && line.mid(i, 3) == QLatin1String("://")) {
                while (i < size && !line.at(i).isSpace())
                    ++i;
                continue;
            }
            ++i;
            continue;
        }
        int end = i;
        bool plain = true;
        while (end < size) {
            const QChar ch = line.at(end);
            if (ch.isLetter() || ch.isMark()) {
                ++end;
            } else if ((ch == QLatin1Char('\'') || ch == QChar(0x2019)) && end + 1 < size && line.at(end + 1).isLetter()) {
                ++end;
            } else if (ch.isDigit() || ch == QLatin1Char('_')) {
                plain = false;
                ++end;
            } else {
                break;
            }
        }
        const bool partOfUrl = end < size && line.mid(end, 3) == QLatin1String("://");
        const bool afterHashOrAt = i > 0 && (line.at(i - 1) == QLatin1Char('#') || line.at(i - 1) == QLatin1Char('@'));
        const QStringView word = QStringView(line).mid(i, end - i);
        if (plain && !partOfUrl && !afterHashOrAt && isInDictionaryScript(word) && !isAcronymOrName(word))
            result << WordRange{i, end - i};
        i = end;
    }
    return result;
}

QList<SpellChecker::WordRange> SpellChecker::misspellings(const QString &line, bool inDisplayMath)
{
    QList<WordRange> result;
    if (!m_hunspell)
        return result;
    for (const WordRange &word : words(line, inDisplayMath)) {
        if (!isCorrect(line.mid(word.start, word.length)))
            result << word;
    }
    return result;
}
