#include "platform/PageAssets.h"

#include "platform/Resources.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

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

} // namespace

namespace PageAssets {

QString text(QLatin1StringView fileName)
{
    const QString name(fileName);
    Cache &c = cache();
    {
        QMutexLocker lock(&c.mutex);
        const auto found = c.texts.constFind(name);
        if (found != c.texts.constEnd())
            return *found;
    }
    // Only a text that was found is kept: a missing one is looked for again.
    QString read = QString::fromUtf8(Resources::read(name, QString(), QStringLiteral("pages")));
    if (read.endsWith(u'\n'))
        read.chop(1);
    if (read.isEmpty()) {
        qCWarning(pageAssets, "missing page resource pages/%s", qPrintable(name));
        return {};
    }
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
            at = text.indexOf(u'@', at + 1);
        }
    }
    out += text.mid(copied);
    return out;
}

} // namespace PageAssets
