/*
 * Defines the document log category and prints lines to standard output.
 */
#include "platform/Log.h"

#include <cstdio>

Q_LOGGING_CATEGORY(lcDocument, "com.vesk.Document")

void printLine(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}
