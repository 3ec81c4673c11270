#include "platform/PreviewScheme.h"

#include <QWebEngineUrlScheme>

namespace PreviewScheme {

QByteArray name()
{
    return QByteArrayLiteral("tallowpress");
}

QString host()
{
    return QStringLiteral("preview");
}

void registerScheme()
{
    if (QWebEngineUrlScheme::schemeByName(name()).name() == name())
        return;
    QWebEngineUrlScheme scheme(name());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so that the page is a secure context like a local file would be;
    // no local access, so that the page cannot read file: URLs.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

} // namespace PreviewScheme
