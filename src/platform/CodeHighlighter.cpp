#include "platform/CodeHighlighter.h"

#include "platform/HighlightEngine.h"
#include "platform/HighlightThemeCatalog.h"
#include "platform/Resources.h"

#include <QFontDatabase>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace {

// The calling thread's engine for `script`, started on first use. A script
// that failed to start is not tried again on the same thread.
HighlightEngine *engineForThisThread(const QString &script)
{
    thread_local std::unique_ptr<HighlightEngine> engine;
    thread_local QString failedScript;
    if (engine && engine->script() == script)
        return engine.get();
    if (!failedScript.isNull() && failedScript == script)
        return nullptr;
    engine = HighlightEngine::start(script);
    if (!engine)
        failedScript = script;
    return engine.get();
}

std::optional<HighlightedText> highlightWith(const QString &script, const HighlightTheme &theme,
                                             const QString &code, const QString &language)
{
    HighlightEngine *engine = engineForThisThread(script);
    if (!engine)
        return std::nullopt;
    const auto scopes = engine->highlight(code, language);
    if (!scopes || scopes->text != code)
        return std::nullopt;
    return theme.apply(*scopes);
}

// The one thread behind highlightInBackground(). It never expires, so its
// engine and chunk cache live as long as the program.
QThreadPool &highlightingThread()
{
    static QThreadPool pool;
    static std::once_flag once;
    std::call_once(once, [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
        pool.setObjectName(QStringLiteral("CodeHighlighter"));
    });
    return pool;
}

} // namespace

std::unique_ptr<CodeHighlighter> CodeHighlighter::create()
{
    const QByteArray script = Resources::read(QStringLiteral("highlight.min"), QStringLiteral("js"),
                                              QStringLiteral("highlight"));
    if (script.isEmpty())
        return nullptr;
    std::unique_ptr<CodeHighlighter> highlighter(new CodeHighlighter(QString::fromUtf8(script)));
    highlighter->setTheme(QStringLiteral("default"));
    return highlighter;
}

CodeHighlighter::CodeHighlighter(QString script)
    : m_script(std::move(script))
    , m_codeFont(QFontDatabase::systemFont(QFontDatabase::FixedFont))
{
}

bool CodeHighlighter::setTheme(const QString &name)
{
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
    QFont font = codeFont();
    font.setBold(run.bold);
    font.setItalic(run.italic);
    return font;
}

HighlightTheme CodeHighlighter::theme() const
{
    QMutexLocker lock(&m_mutex);
    return m_theme;
}

std::optional<HighlightedText> CodeHighlighter::highlight(const QString &code, const QString &language) const
{
    return highlightWith(m_script, theme(), code, language);
}

QFuture<std::optional<HighlightedText>> CodeHighlighter::highlightInBackground(const QString &code,
                                                                               const QString &language) const
{
    return QtConcurrent::run(&highlightingThread(), highlightWith, m_script, theme(), code, language);
}
