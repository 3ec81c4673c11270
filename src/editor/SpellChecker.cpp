#include "editor/SpellChecker.h"

#include <QFile>

#include <hunspell.hxx>

SpellChecker::SpellChecker()
    : SpellChecker(QStringLiteral("/usr/share/hunspell/en_US.aff"), QStringLiteral("/usr/share/hunspell/en_US.dic"))
{
}

SpellChecker::SpellChecker(const QString &affixPath, const QString &dictionaryPath)
{
    if (QFile::exists(affixPath) && QFile::exists(dictionaryPath))
        m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(affixPath).constData(),
                                                QFile::encodeName(dictionaryPath).constData());
}

SpellChecker::~SpellChecker() = default;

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

QList<SpellChecker::WordRange> SpellChecker::words(const QString &line)
{
    QList<WordRange> result;
    const int size = int(line.size());
    int i = 0;
    while (i < size) {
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
        if (plain && !partOfUrl && !afterHashOrAt)
            result << WordRange{i, end - i};
        i = end;
    }
    return result;
}

QList<SpellChecker::WordRange> SpellChecker::misspellings(const QString &line)
{
    QList<WordRange> result;
    if (!m_hunspell)
        return result;
    for (const WordRange &word : words(line)) {
        if (!isCorrect(line.mid(word.start, word.length)))
            result << word;
    }
    return result;
}
