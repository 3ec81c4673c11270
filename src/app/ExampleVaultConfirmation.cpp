/*
 * Asks in a blocking warning box and answers true only when the Restore button itself was clicked;
 * any other way out counts as a refusal.
 */
#include "app/ExampleVaultConfirmation.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

bool confirmRestoreExampleVault(QWidget *parent)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QCoreApplication::translate("VaultManager", "Restore Example Vault"));
    box.setText(QCoreApplication::translate("VaultManager", "Restore the example vault?"));
    box.setInformativeText(QCoreApplication::translate(
        "VaultManager", "The example vault is replaced with a fresh copy. Notes you added to it or changed in it "
                        "are lost."));
    QPushButton *restore = box.addButton(QCoreApplication::translate("VaultManager", "Restore"),
                                         QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QCoreApplication::translate("VaultManager", "Cancel"),
                                        QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    // Until the focus moves, Enter means Cancel just as Escape does, so a stray key cannot
    // confirm.
    box.setEscapeButton(cancel);
    // Window modality needs a parent to block; without one the whole application is blocked.
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box.exec();
    return box.clickedButton() == restore;
}
