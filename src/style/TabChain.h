#pragma once

class QWidget;

// Where Tab and Shift+Tab take the keys in a window: round its controls, in
// the order of the window's focus chain, to the next one the keys can go to
// now. Only a control that shows, is enabled, takes the keys by Tab, lies in
// the window and can be seen counts, judged by the widget that really takes
// them (its focus proxy, for one that hands them on). One scrolled out of
// its scroll area's view is scrolled into it as the keys come; one cut off
// by a parent that cannot scroll is passed over. Qt's own walk does
// neither, and counts a widget that shows while its proxy does not (a tab
// widget whose tab bar hides with one tab), where Tab stays where it is
// when that one comes next. The walk goes once round at most, so a chain
// broken into a loop cannot hold it.
class TabChain
{
public:
    // The control after (or, with forward false, before) the one holding
    // the keys in `window`; null when no other can take them.
    static QWidget *step(QWidget &window, bool forward);
    // Steps and hands the keys over; false when they stay. They come by Tab
    // (or Shift+Tab), and a ring shows, only when they leave a control that
    // shows: Qt also walks on from a widget holding them as it hides, and
    // no key moved them then.
    static bool move(QWidget &window, bool forward);
};
