#pragma once

#include "editor/EditorSettings.h"
#include "editor/EditorTheme.h"
#include "export/settings/TextDirection.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class HighlightingTextView;
class MarkdownEditorCoordinator;
class UserDefaults;

// The document window's Markdown source editor: a HighlightingTextView with
// its line-number ruler, configured from the window's settings. Other parts of
// the program change the text only through the coordinator.
class MarkdownEditorView : public QWidget
{
    Q_OBJECT

public:
    using Coordinator = MarkdownEditorCoordinator;

    // What the window passes in; update() carries changes into the editor.
    struct Configuration
    {
        bool showLineNumbers = true;
        double fontSize = 14;
        QString fontFamily; // empty: the system monospaced font
        EditorTheme editorTheme = EditorTheme::veskDark;
        QString highlightLanguage = QStringLiteral("markdown");
        QUrl documentURL;
        bool disableHighlighting = false;
        bool scrollPastEnd = true;
        bool spellCheckEnabled = true;
        bool collapseHexColors = false;
        TextDirection textDirection = TextDirection::ltr;

        // The settings part; language and document stay as given.
        void takeSettings(const EditorSettings &settings);
        bool operator==(const Configuration &) const = default;
    };

    // Callbacks out of the editor, all on the main thread.
    struct Callbacks
    {
        // After each user edit (and each change made through the
        // coordinator). The text is then content(), read from the editor
        // only when someone asks for it.
        std::function<void()> onContentChange;
        // Once, right after the view is built (from the event loop).
        std::function<void(Coordinator *)> onCoordinatorReady;
        // Scroll position 0...1, and the 1-based source line at the top.
        std::function<void(double)> onScrollChanged;
        std::function<void(int)> onVisibleLineChanged;
        // Saves a pasted image and gives the Markdown that refers to it.
        std::function<std::optional<QString>(const QImage &)> onSaveImage;
        // Gives the Markdown for an image file dropped onto the editor (linked
        // where it is, or copied beside the document).
        std::function<std::optional<QString>(const QString &path)> onPlaceImageFile;
    };

    MarkdownEditorView(const Configuration &configuration, Callbacks callbacks, QWidget *parent = nullptr);
    ~MarkdownEditorView() override;

    const Configuration &configuration() const { return m_configuration; }
    const Callbacks &callbacks() const { return m_callbacks; }
    void update(const Configuration &configuration);

    // The bound document text. After an edit it is read from the editor
    // once, when first asked for, not on every key. setContent is a change
    // from outside (a template applied, a file reverted): the editor takes it
    // unless the user's own edit or a streamed answer is being handed over
    // right now.
    const QString &content() const;
    void setContent(const QString &text);
    // The first `length` characters of content(), without reading the rest.
    QString contentStart(qsizetype length) const;
    // Whether content() is white space only; reads no further than its first
    // other character.
    bool contentIsBlank() const;
    // Whether content() holds no character at all.
    bool contentIsEmpty() const;

    Coordinator *coordinator() const { return m_coordinator; }
    HighlightingTextView *textView() const { return m_textView; }

    // Keeps the configuration in step with the user's editor settings.
    void followUserDefaults(UserDefaults &defaults);

private:
    friend class MarkdownEditorCoordinator;
    // The user (or the coordinator) changed the editor's text.
    void markContentChangedInEditor()
    {
        m_contentIsStale = true;
        m_contentInEditor = true;
    }
    void markContentInEditor() { m_contentInEditor = true; }

    Configuration m_configuration;
    Callbacks m_callbacks;
    // Read from the editor on demand, hence mutable.
    mutable QString m_content;
    mutable bool m_contentIsStale = false; // the editor holds a newer text than m_content
    bool m_contentInEditor = false; // the editor shows exactly content()
    HighlightingTextView *m_textView;
    Coordinator *m_coordinator;
};
