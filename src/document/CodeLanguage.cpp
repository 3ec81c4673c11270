/*
 * Maps a fence language to one canonical name through a fixed alias table, whatever its letter
 * case.
 */
#include "document/CodeLanguage.h"

#include <array>
#include <utility>

QString normalizeCodeLanguage(const QString &language)
{
    static constexpr std::array<std::pair<const char *, const char *>, 20> aliases{{
        {"js", "javascript"},  {"ts", "typescript"},      {"py", "python"},  {"rb", "ruby"},
        {"sh", "bash"},        {"zsh", "bash"},           {"yml", "yaml"},   {"md", "markdown"},
        {"objc", "objective-c"}, {"cs", "csharp"},        {"c++", "cpp"},    {"cc", "cpp"},
        {"cxx", "cpp"},        {"rs", "rust"},            {"kt", "kotlin"},  {"dockerfile", "docker"},
        {"mysql", "sql"},      {"postgresql", "sql"},     {"pgsql", "sql"},  {"sqlite", "sql"},
    }};
    // Lower-casing comes first because the aliases are stored in lower case: "JS" becomes "js" and
    // then "javascript", while "Haskell" matches nothing and comes back as "haskell".
    const QString lowered = language.toLower();
    for (const auto &[alias, name] : aliases) {
        if (lowered == QLatin1String(alias))
            return QString::fromLatin1(name);
    }
    return lowered;
}
