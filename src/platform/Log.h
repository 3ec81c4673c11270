#pragma once

#include <QLoggingCategory>

// The program's one log category: subsystem "com.vesk", category "Document".
Q_DECLARE_LOGGING_CATEGORY(lcDocument)

// One line on standard output, flushed: the few messages the program prints
// there for whoever started it from a terminal (stored data that did not load
// or save).
void printLine(const QString &line);
