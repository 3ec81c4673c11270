#pragma once

#include <QString>

class QWidget;

// Asks whether to create the missing note `name` in the vault; true when the
// user chose "Create". A modal dialog: the window calls it, tests do not.
bool promptCreateNote(QWidget *parent, const QString &name);
