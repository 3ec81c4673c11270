#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class VaultManager;
class EmbedFileCache;
struct EmbedSource;

// Builds the replacement of one ![[name]] embed: the file's content or a card,
// chosen by the extension of the vault file the name resolves to (images, audio
// and video as data URLs, a PDF's pages as pictures our scheme serves, CSV/TSV
// as a table, notes rendered by a nested renderer, RTF and text as escaped
// text, anything else as a link card).
//
// Wiring from HTMLRenderer::postProcess (the nested render is the renderer's own
// business, so it comes in as a callback that captures the render's theme):
//
//   EmbedRenderer embeds(&VaultManager::shared(),
//                        {.isPDFRender = isPDFRender, .embedScripts = options.embedScripts},
//                        embedChain,   // the renderer's own chain; empty for a top-level render
//                        [&theme](const QString &noteText, const QUrl &noteFolder,
//                                 const QStringList &chain) -> std::optional<QString> {
//                            HTMLRenderer nested(HTMLRenderingOptions::defaultOptions());
//                            nested.documentBaseURL = noteFolder;
//                            nested.embedChain = chain;  // handed back to us by its postProcess
//                            return nested.renderBody(MarkdownParser().parse(noteText), theme);
//                        });
//   return HTMLPostProcessor::postProcess(fragment, embeds);
class EmbedRenderer
{
public:
    struct Options
    {
        bool isPDFRender = false;  // the outer render makes a print page
        bool embedScripts = false; // the outer render makes a standalone page
    };

    // Renders a note's Markdown text to a body fragment with a nested renderer
    // whose documentBaseURL is noteFolder and whose own embeds carry noteChain.
    // No value means parsing or rendering failed.
    using NoteBodyRenderer = std::function<std::optional<QString>(
        const QString &noteText, const QUrl &noteFolder, const QStringList &noteChain)>;

    // Notes nested deeper than this are not rendered again.
    static constexpr int maxNoteDepth = 6;

    // vault may be null (no vault: every embed is "not found"); noteChain holds the
    // canonical paths of the notes whose rendering led here, outermost first.
    // Each name looked up is noted in `sources` when given.
    EmbedRenderer(const VaultManager *vault, Options options, QStringList noteChain,
                  NoteBodyRenderer renderNoteBody, EmbedFileCache *cache = nullptr,
                  QList<EmbedSource> *sources = nullptr);

    // The HTML that replaces ![[name]]; `name` is the text between the brackets
    // as it stands in the rendered HTML (escaped). Never fails: misses are cards.
    QString render(const QString &name) const;

    // Whether render() of that name, with that vault, may put a file's text
    // in the page (a note, a text, RTF, CSV or TSV file), without reading it.
    static bool showsFileText(const VaultManager *vault, const QString &name);

private:
    const VaultManager *m_vault;
    Options m_options;
    QStringList m_noteChain;
    NoteBodyRenderer m_renderNoteBody;
    EmbedFileCache *m_cache;
    QList<EmbedSource> *m_sources;
};
