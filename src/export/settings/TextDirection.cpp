/*
 * Reads the text direction setting, where a missing value or any text but the exact "rtl" gives
 * left to right.
 */
#include "export/settings/TextDirection.h"

#include "platform/UserDefaults.h"

TextDirection textDirectionSetting(const UserDefaults &defaults)
{
    return defaults.stringValue(QStringLiteral("textDirection"), QStringLiteral("ltr")) == u"rtl" ? TextDirection::rtl
                                                                                               : TextDirection::ltr;
}
