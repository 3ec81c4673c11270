/*
 * Sets the backend variable for this process; one that is set but empty counts as no choice.
 */
#include "platform/MediaBackend.h"

#include <QByteArray>
#include <QtGlobal>

namespace MediaBackend {

void preferFFmpeg()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", QByteArrayLiteral("ffmpeg"));
}

} // namespace MediaBackend
