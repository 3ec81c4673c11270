#include "editor/MarkdownEditorView.h"

#include "editor/DocumentTextMirror.h"
#include "editor/EditorText.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/TextTrim.h"
#include "platform/UserDefaults.h"

#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

void MarkdownEditorView::Configuration::takeSettings(const EditorSettings &settings)
{
    showLineNumbers = settings.showLineNumbers;
    fontSize = settings.fontSize;
    fontFamily = settings.fontFamily;
    editorTheme = settings.editorTheme;
    disableHighlighting = settings.disableHighlighting;
    scrollPastEnd = settings.scrollPastEnd;
    spellCheckEnabled = settings.spellCheckEnabled;
    collapseHexColors = settings.collapseHexColors;
    textDirection = settings.rightToLeft ? TextDirection::rtl : TextDirection::ltr;
}

MarkdownEditorView::MarkdownEditorView(const Configuration &configuration, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_configuration(configuration)
    , m_callbacks(std::move(callbacks))
    , m_textView(new HighlightingTextView(this))
    , m_coordinator(new MarkdownEditorCoordinator(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textView);
    m_coordinator->attach(m_textView);
    // The window learns of the coordinator once the view is in place.
    QTimer::singleShot(0, m_coordinator, [this] {
        if (m_callbacks.onCoordinatorReady)
            m_callbacks.onCoordinatorReady(m_coordinator);
    });
}

MarkdownEditorView::~MarkdownEditorView() = default;

void MarkdownEditorView::update(const Configuration &configuration)
{
    m_configuration = configuration;
    m_coordinator->viewDidUpdate();
}

const QString &MarkdownEditorView::content() const
{
    if (m_contentIsStale) {
        m_contentIsStale = false;
        m_content = m_textView->documentText();
    }
    return m_content;
}

QString MarkdownEditorView::contentStart(qsizetype length) const
{
    if (!m_contentIsStale)
        return m_content.left(length);
    // Read without a cursor where it is short: an untitled window asks after
    // every key, and a cursor placed in a line of megabytes lays it out.
    const QTextDocument *document = m_textView->document();
    return EditorText::fromEditor(
        DocumentTextMirror::range(document, 0, int(qMin<qsizetype>(length, document->characterCount() - 1))));
}

bool MarkdownEditorView::contentIsBlank() const
{
    if (!m_contentIsStale)
        return isBlank(m_content);
    // Read where the characters stand, up to the first that is not white
    // space: asked after every edit, a line of megabytes was copied for it.
    // The editor's marks stand for a carriage return and a paragraph
    // separator, both white space.
    const QTextDocument *document = m_textView->document();
    const int length = document->characterCount() - 1;
    for (int i = 0; i < length; ++i) {
        const QChar c = document->characterAt(i);
        if (!c.isSpace() && c != EditorText::carriageReturnMark && c != EditorText::paragraphSeparatorMark)
            return false;
    }
    return true;
}

bool MarkdownEditorView::contentIsEmpty() const
{
    return m_contentIsStale ? m_textView->document()->isEmpty() : m_content.isEmpty();
}

void MarkdownEditorView::setContent(const QString &text)
{
    // The text the editor handed out coming back (the binding's echo) costs nothing.
    if (m_contentInEditor && text == content())
        return;
    m_content = text;
    m_contentInEditor = false;
    m_coordinator->viewDidUpdate();
}

void MarkdownEditorView::followUserDefaults(UserDefaults &defaults)
{
    Configuration next = m_configuration;
    next.takeSettings(EditorSettings::read(defaults));
    update(next);
    connect(&defaults, &UserDefaults::valueChanged, this, [this, &defaults](const QString &key) {
        if (!EditorSettingKeys::all().contains(key))
            return;
        Configuration changed = m_configuration;
        changed.takeSettings(EditorSettings::read(defaults));
        if (!(changed == m_configuration))
            update(changed);
    });
}
