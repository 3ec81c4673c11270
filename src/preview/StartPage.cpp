#include "preview/StartPage.h"

namespace StartPage {

QString generateStartPageHTML(const DocumentTheme &theme)
{
    return QStringLiteral("<!DOCTYPE html><html><body style=\"background:%1\"><h1>Ready When You Are</h1></body></html>")
        .arg(theme.backgroundColor);
}

} // namespace StartPage
