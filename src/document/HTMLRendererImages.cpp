// Image sources of the page.
#include "document/HTMLRenderer.h"

QString HTMLRenderer::resolveImageSource(const QString &source) const
{
    return source;
}

QString HTMLRenderer::rewriteImageSources(const QString &html) const
{
    return html;
}
