#pragma once

#include <QObject>

class QWidget;

// In the window it is given, only what the user types or works in takes the
// keys by a click: a text field or text, a list or tree, a page (a web view,
// a view of PDF pages), and whatever lies inside one of those. Every other widget there (the bars
// and their buttons, tabs, labels, headers, dividers, notices, the panes'
// frames) keeps the keys where they are when clicked, so the words typed next
// go on into the text; a control still takes them by Tab, as before.
//
// Qt gives the keys on a mouse press to the widget clicked, or to its first
// parent, whose focus policy takes a click, before any widget sees the press.
// So the rule is a focus policy, given to each widget of the window as it
// shows: widgets built later, or moved in with a tab, are covered as they
// come, whatever policy their own code gave them.
class ClickFocusRule : public QObject
{
    Q_OBJECT

public:
    // Applies the rule to `window`'s widgets from now on; a child of `window`.
    explicit ClickFocusRule(QWidget &window);
    ~ClickFocusRule() override;

    // Whether the user types or works in `widget` (it keeps its policy).
    static bool isForTyping(const QWidget &widget);
    // Takes the click out of `widget`'s focus policy, unless it is for
    // typing or lies within a widget that is.
    static void apply(QWidget &widget);

private:
    QWidget &m_window;
};
