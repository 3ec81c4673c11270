/*
 * Builds a cmark-gfm parser configured from the options and hands it over ready to be fed text.
 */
#include "document/CmarkParser.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>

cmark_parser *newCmarkParser(const MarkdownParser::Options &options, cmark_syntax_extension **tasklist)
{
    // Registration writes the library's global extension list: once, before
    // any parse, whichever thread parses first.
    static const bool registered = (cmark_gfm_core_extensions_ensure_registered(), true);
    Q_UNUSED(registered);
    int cmarkOptions = CMARK_OPT_SOURCEPOS;
    if (options.enableSmartOpts)
        cmarkOptions |= CMARK_OPT_SMART;
    cmark_parser *parser = cmark_parser_new(cmarkOptions);
    if (options.enableGFM) {
        for (const char *name : {"table", "strikethrough", "tasklist"}) {
            // An extension the lookup does not find is skipped, leaving the parser without that
            // syntax.
            if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
                cmark_parser_attach_syntax_extension(parser, extension);
        }
        // Written only with enableGFM set; otherwise the caller's variable keeps its old value, so
        // it should start out null.
        if (tasklist)
            *tasklist = cmark_find_syntax_extension("tasklist");
    }
    return parser;
}
