#include "app/CheckForUpdatesViewModel.h"

#include <QMessageBox>

QString CheckForUpdatesViewModel::message()
{
    return tr("tallowPress is updated by your system's package manager.");
}

void CheckForUpdatesViewModel::checkForUpdates(QWidget *parent)
{
    QMessageBox box(QMessageBox::Information, tr("Check for Updates"), message(), QMessageBox::Ok, parent);
    box.exec();
}
