/*
 * Shortens a count for display: 999 stays "999", 999999 becomes "1000.0k".
 */
#include "ai/panel/CompactCount.h"

QString compactCount(qsizetype count)
{
    if (count < 1000)
        return QString::number(count);
    return QString::asprintf("%.1fk", double(count) / 1000.0);
}
