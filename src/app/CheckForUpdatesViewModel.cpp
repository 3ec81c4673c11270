/*
 * Puts the running version into a fixed text and shows it in a message box.
 */
#include "app/CheckForUpdatesViewModel.h"

#include <QCoreApplication>
#include <QMessageBox>

QString CheckForUpdatesViewModel::message()
{
    QString version = QCoreApplication::applicationVersion();
    // Covers an application object that was given no version.
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    return tr("This is tallowPress %1, built from its source code. A newer version comes from fetching the "
              "source again and building it.")
        .arg(version);
}

void CheckForUpdatesViewModel::checkForUpdates(QWidget *parent)
{
    QMessageBox box(QMessageBox::Information, tr("Check for Updates"), message(), QMessageBox::Ok, parent);
    // Blocks until the box is closed, so it can live on the stack.
    box.exec();
}
