/*
 * Drops a paste whose data is null or lists no format before QPlainTextEdit handles it.
 */
#include "platform/PlainTextEdit.h"

#include <QMimeData>

PlainTextEdit::PlainTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
}

void PlainTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || source->formats().isEmpty())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}
