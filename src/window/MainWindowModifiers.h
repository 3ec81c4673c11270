#pragma once

#include <QObject>
#include <QString>

class MainWindowView;

// A document window's reactions to its own life: the first appearance, a
// change of the document's text or file, the document theme, the export
// settings and the PDF preview switch, and the application's save and insert-snippet
// notifications (the side column answers the sidebar-capture one). It owns
// nothing but the record of which edit the last save wrote; everything it
// changes belongs to the window.
class MainWindowModifiers : public QObject
{
    Q_OBJECT

public:
    // Delays after the first appearance.
    static constexpr int untitledTitleDelayMs = 100;
    static constexpr int previewPDFDelayMs = 300;

    explicit MainWindowModifiers(MainWindowView &window);

    // The window's content is shown for the first time.
    void windowAppeared();
    // After every change of the document's text (the view model has been
    // told of it).
    void textChanged();
    // The document got a file, or another one.
    void fileChanged();
    // The window wrote the text of the current edit to its file.
    void noteSaved();

    // The key-window test of the notifications: the window's editor exists,
    // is shown, and sits in the application's active window.
    bool editorIsInKeyWindow() const;

Q_SIGNALS:
    // The in-window PDF preview should be made now (the window appeared with
    // it on, the theme changed, it was switched on) …
    void previewPDFRequested();
    // … or after the pause that follows a text change.
    void previewPDFRegenerationRequested();

private:
    void wireNotifications();
    void documentDidSave(const QVariant &object);

    MainWindowView &m_window;
    // Counts the text changes; a save notification clears the edited mark
    // only when the last save wrote the newest of them.
    quint64 m_editRevision = 0;
    quint64 m_savedRevision = 0;
};
