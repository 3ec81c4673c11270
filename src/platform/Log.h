#pragma once

#include <QLoggingCategory>

// The program's one log category: subsystem "com.vesk", category "Document".
Q_DECLARE_LOGGING_CATEGORY(lcDocument)
