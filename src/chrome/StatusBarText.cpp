#include "chrome/StatusBarText.h"

namespace StatusBarText {

QString count(int value, const QLocale &locale)
{
    QLocale grouped = locale;
    grouped.setNumberOptions(grouped.numberOptions() & ~QLocale::OmitGroupSeparator);
    return grouped.toString(value);
}

QString readingTime(int wordCount)
{
    // An empty text takes no time to read; any other text at least a minute.
    const int minutes = wordCount <= 0 ? 0 : wordCount <= 399 ? 1 : wordCount / 200;
    return QString::number(minutes) + QStringLiteral(" min");
}

} // namespace StatusBarText
