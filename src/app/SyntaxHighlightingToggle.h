#pragma once

#include <QObject>

class QAction;
class UserDefaults;

// The View menu's switch for the editors' syntax colouring: one item that
// writes "debugDisableHighlighting"; every open editor reads that setting.
// Its title says what choosing it will do.
class SyntaxHighlightingToggle : public QObject
{
    Q_OBJECT

public:
    explicit SyntaxHighlightingToggle(UserDefaults &store, QObject *parent = nullptr);

    QAction *action() const { return m_action; }
    static QString title(bool highlightingDisabled);

private:
    void refresh();

    UserDefaults &m_store;
    QAction *m_action;
};
