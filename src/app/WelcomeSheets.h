#pragma once

class AppDelegate;
class MainWindowView;

// Gives a document window its welcome sheet and its keyboard shortcuts sheet,
// with what they ask of the program (recent documents, a new document, the
// user guide, the tour).
void installWelcomeSheets(MainWindowView &view, AppDelegate &delegate);
