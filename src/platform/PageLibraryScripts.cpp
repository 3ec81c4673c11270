#include "platform/PageLibraryScripts.h"

#include "platform/Resources.h"

#include <array>
#include <mutex>

namespace PageLibraryScripts {

QWebEngineScript documentCreationScript(const QString &name, const QString &source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

const QList<QWebEngineScript> &scripts(Libraries libraries)
{
    struct Entry
    {
        Library library;
        const char *name;
        const char *resource;
        const char *subfolder;
    };
    static constexpr std::array<Entry, 3> entries{{
        {domPatching, "tallowpress-morphdom", "morphdom.min", ""},
        {diagrams, "tallowpress-mermaid", "mermaid.min", ""},
        {math, "tallowpress-katex", "katex.min", "KaTeX"},
    }};
    // One list per combination, made on first use; the library texts are
    // shared between the lists (QString is implicitly shared). Each text is
    // read when a list first needs it: the diagram library alone runs to
    // megabytes, and most pages never draw a diagram.
    static std::array<QList<QWebEngineScript>, 8> lists;
    static std::array<std::once_flag, 8> made;
    static std::array<QString, 3> sources;
    static std::array<std::once_flag, 3> sourceRead;
    const int key = int(libraries.toInt()) & 0x7;
    std::call_once(made[key], [key] {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!(key & entries[i].library))
                continue;
            std::call_once(sourceRead[i], [i] {
                sources[i] = QString::fromUtf8(Resources::read(QString::fromLatin1(entries[i].resource),
                                                               QStringLiteral("js"),
                                                               QString::fromLatin1(entries[i].subfolder)));
            });
            if (!sources[i].isEmpty())
                lists[key].append(documentCreationScript(QString::fromLatin1(entries[i].name), sources[i]));
        }
    });
    return lists[key];
}

} // namespace PageLibraryScripts
