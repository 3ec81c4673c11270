#pragma once

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

// The object of the template-content notification: the template's text and
// the window (document view) opened for it. Only that window takes the text,
// so an unrelated empty document elsewhere stays empty.
struct TemplateContent
{
    QString text;
    QPointer<QObject> window;
};

Q_DECLARE_METATYPE(TemplateContent)
