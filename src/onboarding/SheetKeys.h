#pragma once

#include <QWidget>

#include <functional>

// The keys of an in-window sheet: Escape dismisses it and Return runs its
// default button. Both are taken through the shortcut override while the
// focus is inside the sheet, so the window's own Escape never competes (two
// shortcuts on one key would be ambiguous and neither would fire).
class SheetKeys : public QObject
{
    Q_OBJECT

public:
    SheetKeys(QWidget *sheet, std::function<void()> onEscape, std::function<void()> onReturn = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_sheet;
    std::function<void()> m_onEscape;
    std::function<void()> m_onReturn;
};
