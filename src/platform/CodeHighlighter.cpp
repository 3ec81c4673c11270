/*
 * Turns code into coloured text in two steps: HighlightPass splits it into scopes using the
 * script, then a HighlightTheme gives those scopes their look. The script is read once per path
 * and handed to each highlighter, where it stays constant and needs no lock. Theme, theme name and
 * font can change, so they are read and written under the object's mutex. The highlighting methods
 * take a copy of the theme and work without holding that mutex.
 */
#include "platform/CodeHighlighter.h"

#include "platform/HighlightPass.h"
#include "platform/HighlightThemeCatalog.h"
#include "platform/Resources.h"

#include <QFile>
#include <QFontDatabase>
#include <QMutex>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>


namespace {

// A free function rather than a member, so a background job can run it on its own arguments
// without touching a CodeHighlighter.
std::optional<HighlightedText> highlightWith(const HighlightScript &script, const HighlightTheme &theme,
                                             const QString &code, const QString &language)
{
    const auto scopes = HighlightPass::highlight(script, code, language);
    // Callers place the runs over their own text, so a result that differs from the input by even
    // one character is dropped.
    if (!scopes || scopes->text != code)
        return std::nullopt;
    return theme.apply(*scopes);
}

// The script as read from where the resources are now. Every editor and
// every document's renderer makes a highlighter, and each would otherwise
// keep a copy of its own (a quarter of a megabyte) for as long as its tab
// is open; it is read again only when it comes from another file.
HighlightScript sharedScript()
{
    static QMutex mutex;
    static QString readFrom;
    static HighlightScript script;
    const QString path = Resources::path(QStringLiteral("highlight.min"), QStringLiteral("js"),
                                         QStringLiteral("highlight"));
    // Guards both statics, since highlighters may be created on several threads; it is held while
    // reading so that the path and the script always belong together.
    QMutexLocker lock(&mutex);
    if (path.isEmpty())
        return HighlightScript();
    if (path != readFrom) {
        QFile file(path);
        // A file that cannot be opened gives an empty script, which create() answers with null.
        script = HighlightScript(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
        readFrom = path;
    }
    return script;
}

} // namespace

std::unique_ptr<CodeHighlighter> CodeHighlighter::create()
{
    // An empty source stands for both a missing and an unreadable resource.
    const HighlightScript script = sharedScript();
    if (script.source.isEmpty())
        return nullptr;
    std::unique_ptr<CodeHighlighter> highlighter(new CodeHighlighter(script));
    // Start the background thread's engine now, so the first document to be
    // coloured there does not wait for it.
    HighlightPass::backgroundThread().start(
        [script = highlighter->m_script] { HighlightPass::engineForThisThread(script); });
    // The result is not checked: if this theme cannot be loaded, the highlighter still works with
    // a default-constructed theme and an empty theme name.
    highlighter->setTheme(QStringLiteral("default"));
    return highlighter;
}

CodeHighlighter::CodeHighlighter(HighlightScript script)
    : m_script(std::move(script))
    , m_codeFont(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
}

bool CodeHighlighter::setTheme(const QString &name)
{
    // Loaded before the lock is taken, so readers on other threads wait only for the assignment
    // and a failed load changes nothing.
    auto theme = HighlightThemeCatalog::load(name);
    if (!theme)
        return false;
    QMutexLocker lock(&m_mutex);
    m_theme = std::move(*theme);
    m_themeName = name;
    return true;
}

QString CodeHighlighter::themeName() const
{
    QMutexLocker lock(&m_mutex);
    return m_themeName;
}

QColor CodeHighlighter::themeBackground() const
{
    QMutexLocker lock(&m_mutex);
    return m_theme.background();
}

QColor CodeHighlighter::themeForeground() const
{
    QMutexLocker lock(&m_mutex);
    return m_theme.foreground();
}

void CodeHighlighter::setCodeFont(const QFont &font)
{
    QMutexLocker lock(&m_mutex);
    m_codeFont = font;
}

QFont CodeHighlighter::codeFont() const
{
    QMutexLocker lock(&m_mutex);
    return m_codeFont;
}

QFont CodeHighlighter::fontFor(const HighlightRun &run) const
{
    // codeFont() takes the lock itself and returns a copy, so this method must not hold the
    // non-recursive mutex when calling it.
    QFont font = codeFont();
    // Sets the weight either way: a run that is not bold comes out at normal weight even if the
    // code font was set heavier.
    font.setBold(run.bold);
    font.setItalic(run.italic);
    return font;
}

// Returns a copy, so colouring can go on after the lock is released while another thread changes
// the theme.
HighlightTheme CodeHighlighter::theme() const
{
    QMutexLocker lock(&m_mutex);
    return m_theme;
}

std::optional<HighlightedText> CodeHighlighter::highlight(const QString &code, const QString &language) const
{
    return highlightWith(m_script, theme(), code, language);
}

std::optional<HighlightedChunk> CodeHighlighter::highlightChunk(const QString &text, const QString &language,
                                                               const QString &startState) const
{
    auto chunk = HighlightPass::highlightChunk(m_script, text, language, startState);
    // The same exact-text rule as for whole documents; here it also keeps an end state from a
    // mismatched chunk from being passed on to the next.
    if (!chunk || chunk->scopes.text != text)
        return std::nullopt;
    return HighlightedChunk{theme().apply(chunk->scopes), std::move(chunk->endState)};
}

QFuture<std::optional<HighlightedText>> CodeHighlighter::highlightInBackground(const QString &code,
                                                                               const QString &language) const
{
    // The script, theme, code and language are copied into the job when it is queued, so a later
    // setTheme() does not affect it.
    return QtConcurrent::run(&HighlightPass::backgroundThread(), highlightWith, m_script, theme(), code, language);
}
