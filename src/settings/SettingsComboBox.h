#pragma once

#include <QComboBox>

// Every pop-up list on the scrolling settings pages: the mouse wheel scrolls
// the page past it, and changes its choice only once the list has the
// keyboard focus (clicked or reached with Tab), so scrolling never picks by
// accident.
class SettingsComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit SettingsComboBox(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
