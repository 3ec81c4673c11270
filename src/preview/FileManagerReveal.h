#pragma once

#include <QString>

// Shows a file selected in the desktop's file manager (the FileManager1 D-Bus
// interface); where no file manager answers, opens the folder that holds it.
void revealInFileManager(const QString &filePath);
