#pragma once

#include "platform/CommandShortcuts.h"

#include <QWidget>

#include <functional>
#include <optional>

// The keyboard shortcuts card: the program's main keys in eight groups. Every
// chip is read from the same table the menus bind, so card and menus agree.
class KeyboardShortcutsView : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString section;
        QString description;
        std::optional<ShortcutCommand> command; // none: the chip is `keys` as written
        QString keys;
    };

    // `dismiss` defaults to closing and deleting the sheet.
    explicit KeyboardShortcutsView(std::function<void()> dismiss = {}, QWidget *parent = nullptr);

    static QList<Row> rows();
    // The chip of a row: the command's key as the desktop writes it.
    static QString chip(const Row &row);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_dismiss;
};
