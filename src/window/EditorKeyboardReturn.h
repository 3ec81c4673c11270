#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The keys of a document window belong to the editor it shows. A surface
// that takes them for a while (the find bar, the command palette, the quick
// switcher, a presentation, the tour, a closing tab) goes away by being
// hidden or deleted; the window system then hands them to whatever comes
// next in the window's focus chain (the status bar, the tab bar, a corner
// button), to no widget at all, or leaves them with the hidden widget until
// it is deleted: what the user types next is lost. This gives them back to
// the editor, its caret where it was:
//
//   - as the widget holding the keys is hidden, or when it is deleted, while
//     the editor shows and nothing over it holds the keys (a sheet, the
//     command palette, an overlay, a presentation); as the editor itself
//     goes (Preview Only), the pane left showing takes them meanwhile, or
//     that pane takes them as it shows (after the editor, maximised, went);
//   - when the window becomes active with no widget of its own on screen to
//     take them (a window left behind by the tab that held them);
//   - when the editor comes back (Preview Only, or a maximised preview, is
//     left) while the keys are where they fell as it went, nowhere, or in
//     the pane that showed in its stead (they fell there, the user clicked
//     there, or the menu whose item brought the editor back gave them back
//     there as it closed).
//
// A surface that hands the keys on itself as it closes (back to the field it
// came from, to a field it opens) still does: that comes after. Otherwise
// the keys never leave a widget that stays on screen (the AI prompt, the
// vault's search field, the preview the user clicked into beside the
// editor).
class EditorKeyboardReturn : public QObject
{
    Q_OBJECT

public:
    // `view` is the document's part of its window (a tab of it), `editor`
    // the editor's text view inside it, `standIn` the pane that shows alone
    // while the editor does not (the preview); `nothingOver` tells whether
    // the editor may take the keys now: no sheet, presentation or overlay
    // holds them. Owned by `view`'s owner, which deletes it before the
    // view's widgets go.
    EditorKeyboardReturn(QWidget &view, QWidget &editor, QWidget &standIn, std::function<bool()> nothingOver);
    ~EditorKeyboardReturn() override;

    // The window's panes were placed anew (the view mode or a maximised pane
    // changed): an editor back on screen takes the keys that fell when it left.
    void panesPlaced();

private:
    // An event of the application's, before its receiver has it.
    void eventSeen(QObject *watched, QEvent *event);
    void followFocus(QWidget *old, QWidget *now);
    void holderHiding(QWidget *hidden);
    // The editor went with `hidden`: the pane shown in its stead holds the
    // keys until it comes back.
    void giveKeysToStandIn(QWidget *hidden);
    void windowActivated();
    // The editor when it shows and may take the keys, else null.
    QWidget *shownEditor() const;
    void giveKeysToEditor(Qt::FocusReason reason);

    QWidget &m_view;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_standIn;
    std::function<bool()> m_nothingOver;
    // Where the keys fell when their holder went and no editor could take
    // them (Preview Only); null once they move on.
    QPointer<QWidget> m_fallen;
    bool m_editorWasShown = false;
};
