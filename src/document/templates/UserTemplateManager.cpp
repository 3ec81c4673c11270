/*
 * Keeps user templates as ".md" files in one folder and holds no list in memory: each call to
 * templates() reads the folder again, so files added or removed by other means show up. Saving
 * goes from a given name or the text's title through sanitizedName to the first free file name.
 * Both paths create the folder first, and titleOfText serves both, naming a new file and labelling
 * a stored one.
 */
#include "document/templates/UserTemplateManager.h"

#include "platform/AtomicFileWrite.h"
#include "platform/TextTrim.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>

#include <cerrno>

namespace {

const QString untitledName = QStringLiteral("Untitled Template");
constexpr int titleSearchLines = 10;

// Cuts the name to at most maxBytes of UTF-8 without splitting a character.
QString limitUtf8Bytes(const QString &name, int maxBytes)
{
    QString result;
    int bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A surrogate pair is measured and copied as one character, so the cut never leaves half
        // of it. With a limit of 200, a name of "€" signs at 3 bytes each stops after 66 of them
        // (198 bytes), as one more would make 201.
        const qsizetype units = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QString character = name.mid(i, units);
        const int characterBytes = int(character.toUtf8().size());
        if (bytes + characterBytes > maxBytes)
            break;
        result += character;
        bytes += characterBytes;
        i += units - 1;
    }
    return result;
}

} // namespace

UserTemplateManager &UserTemplateManager::shared()
{
    static UserTemplateManager manager(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                       + QStringLiteral("/tallowPress/Templates"));
    return manager;
}

UserTemplateManager::UserTemplateManager(QString templatesDir)
    : m_templatesDir(std::move(templatesDir))
{
}

void UserTemplateManager::ensureTemplatesDirectory() const
{
    // The result is dropped: without the folder, templates() finds no entries and writeTemplate
    // reports the error of its write.
    QDir().mkpath(m_templatesDir);
}

std::optional<QString> UserTemplateManager::titleOfText(const QString &text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size() && i < titleSearchLines; ++i) {
        // Trimmed before the test, so an indented heading counts too; "## " does not match, as its
        // second character is no space.
        const QString line = trimSpacesAndTabs(lines.at(i));
        if (line.startsWith(QStringLiteral("# ")))
            return trimSpacesAndTabs(line.mid(2));
    }
    return std::nullopt;
}

QString UserTemplateManager::sanitizedName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            safe += QLatin1Char('-');
        else if (c.category() != QChar::Other_Control)
            safe += c;
    }
    // A leading dot would hide the file (and "." or ".." would name a folder).
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    // The cut comes last and only shortens the end, so it cannot bring back a leading dot. "../a"
    // has become "..-a" and then "-a" by now, while ".." is empty and falls back to the untitled
    // name.
    safe = limitUtf8Bytes(safe, maxNameBytes);
    return safe.isEmpty() ? untitledName : safe;
}

std::optional<QString> UserTemplateManager::saveTemplate(const QString &content,
                                                         const std::optional<QString> &name) const
{
    return writeTemplate(content, name).name;
}

UserTemplateManager::SaveResult UserTemplateManager::writeTemplate(const QString &content,
                                                                  const std::optional<QString> &name) const
{
    ensureTemplatesDirectory();
    // A given name wins even when it is empty: it then becomes the untitled name, not the text's
    // title.
    const QString baseName = sanitizedName(name.value_or(titleOfText(content).value_or(untitledName)));

    const QDir folder(m_templatesDir);
    const QByteArray bytes = content.toUtf8();
    AtomicFileWrite::Options createOnly;
    createOnly.placement = AtomicFileWrite::Placement::createOnly;
    // Tries "Notes.md", then "Notes 2.md", "Notes 3.md" and so on; the loop ends with a successful
    // write or an error other than a taken name.
    for (int number = 1;; ++number) {
        const QString fileName =
            number == 1 ? baseName + QStringLiteral(".md")
                        : baseName + QLatin1Char(' ') + QString::number(number) + QStringLiteral(".md");
        if (QFileInfo::exists(folder.filePath(fileName)))
            continue;
        // Taken only where the name is free, even against a file made a
        // moment ago: an existing template is never replaced.
        const int error = AtomicFileWrite::write(folder.filePath(fileName), bytes, createOnly);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return {std::nullopt, error, fileName};
        // The name carries no number even when the file got one; fileName tells which file was
        // written.
        return {baseName, 0, fileName};
    }
}

QList<UserTemplate> UserTemplateManager::templates() const
{
    ensureTemplatesDirectory();
    QList<UserTemplate> result;
    const QFileInfoList entries = QDir(m_templatesDir).entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        // Case-sensitive, so "A.MD" is not listed.
        if (entry.suffix() != QLatin1String("md"))
            continue;
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(file.readAll());
        // Asked only after the assignment to text, which does the decoding. A file that is not
        // valid UTF-8 is left out rather than shown with replacement characters.
        if (decoder.hasError())
            continue;
        // Only the last extension goes: "a.b.md" has the id "a.b".
        const QString id = entry.completeBaseName();
        result.append({id, titleOfText(text).value_or(id), entry.filePath(), text});
    }

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Templates with equal names keep the order the folder gave them.
    std::stable_sort(result.begin(), result.end(), [&collator](const UserTemplate &a, const UserTemplate &b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return result;
}
