/*
 * Asks a yes-or-no question about a missing note and turns the button chosen into a bool.
 */
#include "preview/CreateNotePrompt.h"

#include "platform/OutsideText.h"

#include <QMessageBox>
#include <QPushButton>

bool promptCreateNote(QWidget *parent, const QString &name)
{
    QMessageBox alert(parent);
    alert.setIcon(QMessageBox::Information);
    alert.setText(QObject::tr("Create \"%1\"?").arg(name));
    alert.setInformativeText(QObject::tr("This note doesn't exist yet. Create it in your vault?"));
    // The name comes from document text: shown as text, never as markup.
    keepPlain(alert);
    QPushButton *create = alert.addButton(QObject::tr("Create"), QMessageBox::AcceptRole);
    alert.addButton(QObject::tr("Cancel"), QMessageBox::RejectRole);
    alert.setDefaultButton(create);
    alert.exec();
    // Escape or closing the box counts as the reject-role button, Cancel, so only Create itself
    // gives true.
    return alert.clickedButton() == create;
}
