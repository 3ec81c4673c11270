/*
 * Serves page texts from a process-wide cache and fills in their placeholders. text() reads a
 * file, has the reading helper spliced into a script and stores the finished text, so cached
 * scripts already contain the helper. filled() works on the caller's text alone and never touches
 * the cache, so its values can differ at each call.
 */
#include "platform/PageAssets.h"

#include "platform/Resources.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace {

Q_LOGGING_CATEGORY(pageAssets, "tallowpress.pages")

struct Cache
{
    QMutex mutex;
    QHash<QString, QString> texts;
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

bool isNameCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

QString readFile(const QString &name)
{
    QString read = QString::fromUtf8(Resources::read(name, QString(), QStringLiteral("pages")));
    if (read.endsWith(u'\n'))
        read.chop(1);
    return read;
}

// Where the helper goes in a script: after the opening brace of its function
// (and a "use strict" directive right after it); -1 when the script is not
// one function.
qsizetype helperPlace(const QString &script)
{
    // Before the function, only blank space and // lines are accepted. Only the single-quoted
    // directive is recognised: after a double-quoted one the helper would land in front of it, and
    // the directive would lose its effect.
    static const QRegularExpression opening(QStringLiteral(
        "^(?:\\s*//[^\\n]*\\n)*\\s*\\(\\s*function\\s*\\([^)]*\\)\\s*\\{"
        "(?:\\s*'use strict';)?"));
    const QRegularExpressionMatch found = opening.match(script);
    return found.hasMatch() ? found.capturedEnd() : -1;
}

} // namespace

namespace PageAssets {

QString withHelper(const QString &script, const QString &helper)
{
    const qsizetype at = helperPlace(script);
    if (at < 0)
        return script;
    return script.left(at) + u'\n' + helper + script.mid(at);
}

QString text(QLatin1StringView fileName)
{
    const QString name(fileName);
    Cache &c = cache();
    {
        // The lock ends with this block because text() calls itself below for the helper, and
        // locking this mutex twice on one thread would deadlock.
        QMutexLocker lock(&c.mutex);
        const auto found = c.texts.constFind(name);
        if (found != c.texts.constEnd())
            return *found;
    }
    // Only a text that was found is kept: a missing one is looked for again.
    QString read = readFile(name);
    if (read.isEmpty()) {
        qCWarning(pageAssets, "missing page resource pages/%s", qPrintable(name));
        return {};
    }
    // The helper file is exempt, which also ends the recursion after one level.
    if (name.endsWith(QLatin1String(".js")) && fileName != ReadingHelperFile) {
        if (helperPlace(read) < 0) {
            qCWarning(pageAssets, "page script pages/%s is not one function: read without its helper",
                      qPrintable(name));
        } else {
            // Without its helper a script would fail at its first read.
            const QString helper = text(ReadingHelperFile);
            if (helper.isEmpty())
                return {};
            read = withHelper(read, helper);
        }
    }
    // Two threads may both have read the same file by now; the later insert just replaces an equal
    // text.
    QMutexLocker lock(&c.mutex);
    c.texts.insert(name, read);
    return read;
}

QString filled(QStringView text, std::initializer_list<std::pair<QLatin1StringView, QString>> values)
{
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    qsizetype at = text.indexOf(u'@');
    while (at >= 0) {
        qsizetype end = at + 1;
        while (end < text.size() && isNameCharacter(text[end]))
            ++end;
        const QString *value = nullptr;
        // A name needs at least one character, so "@@" is never a placeholder.
        if (end < text.size() && text[end] == u'@' && end > at + 1) {
            const QStringView name = text.mid(at + 1, end - at - 1);
            for (const auto &[key, replacement] : values) {
                if (name == key) {
                    value = &replacement;
                    break;
                }
            }
        }
        if (value) {
            out += text.mid(copied, at - copied);
            out += *value;
            copied = end + 1;
            at = text.indexOf(u'@', copied);
        } else {
            // Resumes right after the opening sign, because the closing one may open the next
            // placeholder. With only SIZE known, "@A@SIZE@" fails at A, matches from the second
            // sign and gives "@A" followed by the value.
            at = text.indexOf(u'@', at + 1);
        }
    }
    out += text.mid(copied);
    return out;
}

} // namespace PageAssets
