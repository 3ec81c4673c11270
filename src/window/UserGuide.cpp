#include "window/UserGuide.h"

#include "platform/Resources.h"

QString UserGuide::path()
{
    return Resources::path(QStringLiteral("tallowPress Guide"), QStringLiteral("md"), QStringLiteral("ExampleVault"));
}
