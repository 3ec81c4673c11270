#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcDocument, "com.vesk.Document")
