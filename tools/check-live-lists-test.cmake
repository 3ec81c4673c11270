# The live-list check (check-live-lists.cmake) run on a small tree of its own,
# made under WORK: the tree as made passes, and each kind of breach planted in
# it fails the check with a message naming where it is.
# Usage: cmake -DROOT=<source tree> -DWORK=<scratch folder> -P check-live-lists-test.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -DWORK=<scratch folder> -P check-live-lists-test.cmake")
endif()

set(tree ${WORK}/tree)
set(problems)

# What the rule lets through: the live forms, a QPointer on its own (or
# beside a container, or captured), containers of other things, and the
# forbidden form named in a comment.
function(plant_clean_tree)
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${tree}/src/window/Windows.h [=[
#include "platform/LiveObjects.h"

class Windows : public QObject
{
    // Not QList<QPointer<DocumentWindow>>: a window on its way out would be cast.
    LiveList<DocumentWindow> m_windows;
    QHash<QString, LivePointer<QWidget>> m_anchors;
    QList<QPair<int, int>> m_ranges;
    std::vector<std::unique_ptr<Part>> m_parts;
    void take(const QList<int> &rows, QPointer<QWidget> target);
    QMap<int, QString> m_names; QPointer<QObject> m_owner;
    QPointer<QWidget> m_keyWindow;
    QPointer<MainWindowView> m_shown;
};
]=])
  file(WRITE ${tree}/src/window/Windows.cpp [=[
void Windows::add(DocumentWindow *window)
{
    m_windows.append(window);
    connect(window, &QObject::destroyed, this, [this, guard = QPointer<QObject>(this)] { update(); });
    connect(window, &QObject::destroyed, this, [this, state = LivePointer<WindowState>(m_state)](QObject *gone) {
        if (m_keyWindow.data() == gone || m_owner == gone)
            return;
        if (state)
            state->setShown(false);
    });
    connect(window, &QObject::destroyed, this, &Windows::windowGone);
    const QList<DocumentWindow *> all = m_windows.items();
    for (int i = 0; i < all.size() && all[i] != nullptr; ++i)
        m_ranges.append({i, i});
}
]=])
endfunction()

include(${ROOT}/tools/rule-check-expect.cmake)

# Runs the check on the tree: `expected` is PASS, or a text its failure must hold.
function(expect case expected)
  expect_check("${case}" "${expected}" check-live-lists.cmake -DROOT=${tree})
  set(problems ${problems} PARENT_SCOPE)
endfunction()

plant_clean_tree()
expect("clean tree" PASS)

# One breach planted in the clean tree, from the third line of a file of its
# own; the failure names the line of the container (`at`).
function(planted case at code message)
  plant_clean_tree()
  file(WRITE ${tree}/src/app/Late.h "class Late\n{\n    ${code}\n};\n")
  expect("${case}" "src/app/Late.h:${at}: ${message}")
  set(problems ${problems} PARENT_SCOPE)
endfunction()

planted("a list of QPointers" 3 [=[QList<QPointer<DocumentWindow>> m_windows;]=] "QList holds a QPointer")
planted("spaced, over lines" 4 [=[int m_count = 0;
    QVector <
        QPointer < MainWindowView > > m_views;]=]
        "QVector holds a QPointer")
planted("a map's values" 3 [=[QHash<QWidget *, QPointer<TourPanel>> m_panels;]=] "QHash holds a QPointer")
planted("inside a pair" 3 [=[QList<std::pair<QString, QPointer<QWidget>>> m_named;]=] "QList holds a QPointer")
planted("a standard vector" 3 [=[std::vector<QPointer<QNetworkReply>> m_probes;]=] "std::vector holds a QPointer")
planted("a local list" 3 [=[void f() { const QList<QPointer<QWidget>> watched = gather(); }]=]
        "QList holds a QPointer")
planted("an alias" 3 [=[using Views = QSet<QPointer<QObject>>;]=] "QSet holds a QPointer")

# A handler of destroyed that reads a typed QPointer, in a file of the clean
# tree whose header declares some.
function(planted_handler case at code message)
  plant_clean_tree()
  file(WRITE ${tree}/src/window/Windows.cpp "void Windows::add(QWidget *window)\n{\n    ${code}\n}\n")
  expect("${case}" "src/window/Windows.cpp:${at}: ${message}")
  set(problems ${problems} PARENT_SCOPE)
endfunction()

planted_handler("a member read by the handler" 3 [=[connect(window, &QObject::destroyed, this, [this] {
        if (!m_shown)
            hide();
    });]=]
        "a handler of destroyed reads m_shown")
planted_handler("the signal on a line of its own" 5 [=[const bool shown = true;
    connect(window,
            &QObject::destroyed, this, [this](QObject *gone) { if (gone == m_shown) hide(); });]=]
        "a handler of destroyed reads m_shown")
planted_handler("a captured pointer" 3 [=[connect(window, &QObject::destroyed, [state = QPointer<WindowState>(m_state)] {
        if (state)
            state->setShown(false);
    });]=]
        "a handler of destroyed reads the QPointer<WindowState> it captures")

finish_check_test(live-list)
