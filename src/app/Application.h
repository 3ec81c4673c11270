#pragma once

class QCoreApplication;

namespace Application {

// Process set-up that must happen before the QApplication exists
// (WebEngine's shared GL context, its flags when running as root).
void prepareEnvironment();

// Names and metadata of the application object.
void describe(QCoreApplication &app);

// Starts the shared services once the application object exists: the vault
// of the last session is reopened and scanned, the AI provider scanner is
// made and the chat history is loaded.
void startServices();

} // namespace Application
