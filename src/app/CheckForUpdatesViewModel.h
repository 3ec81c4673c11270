#pragma once

#include <QObject>

class QWidget;

// Behind "Check for Updates...". The program does not update itself: it is
// built from its source, and a downloaded updater would run code nobody
// checked. The command says which version runs and where a newer one comes
// from.
class CheckForUpdatesViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates CONSTANT)

public:
    using QObject::QObject;

    bool canCheckForUpdates() const { return true; }
    static QString message();
    // Tells the user, modally over parent, where updates come from.
    void checkForUpdates(QWidget *parent);
};
