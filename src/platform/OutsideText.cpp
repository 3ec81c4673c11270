#include "platform/OutsideText.h"

#include <QLabel>
#include <QMessageBox>

QString plainToolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QLatin1String("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QLatin1String("</p>");
}

QString mnemonicSafe(const QString &text)
{
    QString safe = text;
    return safe.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString plainWindowTitle(const QString &text)
{
    QString safe = text;
    return safe.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}

void keepPlain(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    // The informative text has a label of its own, which the box's format
    // leaves as it was.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
    box.setWindowTitle(plainWindowTitle(box.windowTitle()));
}
