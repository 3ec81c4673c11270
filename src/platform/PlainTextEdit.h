#pragma once

#include <QPlainTextEdit>

// The program's editable plain-text fields. Pasting data of no format at all
// (what the clipboard offers while no program owns it, or a primary selection
// that holds nothing) inserts nothing: Qt's own insertion reads the data's
// first format without asking whether there is one, and crashed the program.
class PlainTextEdit : public QPlainTextEdit
{
public:
    explicit PlainTextEdit(QWidget *parent = nullptr);

protected:
    void insertFromMimeData(const QMimeData *source) override;
};
