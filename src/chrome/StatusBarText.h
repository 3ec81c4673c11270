#pragma once

#include <QLocale>
#include <QString>

// The texts of the status bar's figures. The bar only formats counts the
// document view model computed; it never counts anything itself.
namespace StatusBarText {

// A count with the locale's grouping ("12,345" in English), no decimals.
QString count(int value, const QLocale &locale = QLocale());

// Reading time at 200 words a minute, whole minutes, never below one:
// "1 min" up to 399 words, else w / 200 in plain digits ("500 min", "1000 min").
QString readingTime(int wordCount);

} // namespace StatusBarText
