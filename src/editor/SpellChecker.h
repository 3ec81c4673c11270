#pragma once

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

// One word list (hunspell, US English) with a cache of answers, so that
// re-checking a screenful of text costs hash look-ups.
class SpellChecker
{
public:
    // The system dictionary /usr/share/hunspell/en_US.{aff,dic}.
    SpellChecker();
    SpellChecker(const QString &affixPath, const QString &dictionaryPath);
    ~SpellChecker();

    // The system dictionary's checker every editor shares (its word list
    // takes megabytes; every tab open would hold one of its own), read on a
    // worker thread the first time it is asked for. Main thread only.
    static QFuture<std::shared_ptr<SpellChecker>> loadShared();

    bool isAvailable() const { return m_hunspell != nullptr; }
    // True for words the dictionary knows, and for everything when no dictionary loaded.
    bool isCorrect(const QString &word);
    QStringList suggestions(const QString &word);

    struct WordRange
    {
        int start = 0;
        int length = 0;
        bool operator==(const WordRange &) const = default;
    };
    // Words to check in a line: runs of letters with inner apostrophes; words
    // with digits or underscores, words inside URLs, autolinks, code spans,
    // formulas, wikilink targets and file paths, and words in scripts the
    // dictionary does not cover are left alone. `inDisplayMath`: the line
    // starts inside a display formula ("$$") that an earlier line opened.
    static QList<WordRange> words(const QString &line, bool inDisplayMath = false);
    // Whether a display formula is still open at the end of `line`. Formulas
    // follow the renderer's rules: "$$…$$" may span lines but not a blank one;
    // "$…$" stays on one line, opens before a non-space and closes after one
    // when no digit follows ("$5 and $10" holds none); "\$" is a dollar sign.
    static bool endsInDisplayMath(const QString &line, bool inDisplayMath);
    // The misspelt words of a line.
    QList<WordRange> misspellings(const QString &line, bool inDisplayMath = false);

private:
    std::unique_ptr<Hunspell> m_hunspell;
    QHash<QString, bool> m_cache;
};
