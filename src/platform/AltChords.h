#pragma once

#include <QObject>

class QKeyEvent;

// On Linux a key pressed with Alt held is a command: a menu's or a button's
// mnemonic, or a shortcut. One that names none types nothing, as in the other
// editors of the desktop; Qt's text fields would type the key's letter, and
// a note would take "z" from Alt+Z. The rule holds for every widget of the
// program alike (the editor, the find fields, the AI prompt, the lists that
// jump to a typed name, the pages): the key still comes to the widget, with
// its key and modifiers, only without the text it would type. Keys in a
// popup menu keep their text, as it picks its items by their letters.
//
// AltGr is no Alt: the X server reports it as a third-level shift, which Qt
// does not count as Alt, so the characters it types on international
// layouts are typed as before; dead keys and composed characters come as
// input-method text, not as keys, and are not touched either.
//
// Installed once on the application.
class AltChords : public QObject
{
    Q_OBJECT

public:
    explicit AltChords(QObject *parent = nullptr);

    // Whether `event` is an Alt chord whose text no field may take.
    static bool typesNothing(const QKeyEvent &event);
};
