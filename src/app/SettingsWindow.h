#pragma once

#include <QWidget>

class UserDefaults;

// The settings window (one per process): line numbers, editor font size and
// the document theme, bound to the same keys the document windows follow,
// so a change here reaches every window at once.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(UserDefaults &defaults, QWidget *parent = nullptr);
};
