/*
 * Builds each preset once, on first use, and hands out const references that stay valid until the
 * program exits.
 */
#include "document/HTMLRenderingOptions.h"

const HTMLRenderingOptions &HTMLRenderingOptions::defaultOptions()
{
    // A scalar field added without a default initializer would stop this const object from
    // compiling.
    static const HTMLRenderingOptions options;
    return options;
}

const HTMLRenderingOptions &HTMLRenderingOptions::preview()
{
    // The lambda sets fields on a mutable local, as the shared object is const from the start.
    static const HTMLRenderingOptions options = [] {
        HTMLRenderingOptions o;
        o.openExternalLinksInNewTab = false;
        return o;
    }();
    return options;
}

const HTMLRenderingOptions &HTMLRenderingOptions::standalone()
{
    static const HTMLRenderingOptions options = [] {
        HTMLRenderingOptions o;
        o.openExternalLinksInNewTab = false;
        o.embedScripts = true;
        return o;
    }();
    return options;
}
