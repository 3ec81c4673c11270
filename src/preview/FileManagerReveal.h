#pragma once

#include <QString>

#include <functional>

// Shows a file selected in the desktop's file manager (the FileManager1 D-Bus
// interface); where no file manager answers, opens the folder that holds it.
// Where neither can be started, runs `noFileManager` (at once, or when the
// bus has answered):
// the click would otherwise seem to do nothing.
void revealInFileManager(const QString &filePath, std::function<void()> noFileManager = {});

// What the window says when no file manager could show `filePath`.
QString cannotRevealMessage(const QString &filePath);
