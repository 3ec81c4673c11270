/*
 * Builds an editing pane over the chat model's context text and notes, and keeps pane and model in
 * step. An edit travels from an editor's textChanged signal into the model's setter; the model's
 * change signals travel back into refreshContext and refreshNotes. Both refreshes write to an
 * editor only when its text differs from the model's, which keeps the two directions from feeding
 * each other. The constructor wires all of this up and then runs both refreshes once to show the
 * current state.
 */
#include "ai/panel/ContextViewer.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/panel/PanelWidgets.h"
#include "platform/Graphemes.h"
#include "platform/Icons.h"
#include "platform/PlainTextEdit.h"
#include "style/StyleKit.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using PanelWidgets::systemFont;

namespace {

// The visible line is the widget's one-pixel height filled with the border colour. That colour is
// read once, when the divider is built.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(PanelWidgets::css(StyleKit::styleBorder())));
    return line;
}

// Shared look of both editors: no frame, a transparent base so the pane behind shows through, and
// a placeholder at half strength. The notes editor later lays its own background over this.
QPlainTextEdit *bareEditor(const QFont &font, QWidget *parent)
{
    auto *editor = new PlainTextEdit(parent);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setFont(font);
    // Tab moves the focus on instead of typing a tab character, so the keyboard can leave the
    // editor.
    editor->setTabChangesFocus(true);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, StyleKit::styleTextPrimary());
    palette.setColor(QPalette::PlaceholderText, StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5));
    editor->setPalette(palette);
    return editor;
}

// Writes the editor's text to the model and takes the model's back without
// moving the caret when they already agree.
void setTextKeepingCaret(QPlainTextEdit *editor, const QString &text)
{
    // setPlainText resets the caret and the undo history and emits textChanged, so it must not run
    // for an equal text. After a keystroke has reached the model, the refresh that follows finds
    // both sides equal and leaves the editor alone.
    if (editor->toPlainText() != text)
        editor->setPlainText(text);
}

} // namespace

// Stacks the rows from top to bottom, then connects the signals, then loads the model's state. The
// model is kept by reference and used by the handlers, so it must outlive this widget.
ContextViewer::ContextViewer(AIChatViewModel &chat, QWidget *parent)
    : QWidget(parent)
    , m_chat(chat)
{
    const QColor secondary = StyleKit::styleTextSecondary();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    m_symbol = new QLabel(this);
    // The symbol, label and count start out empty; refreshContext fills them at the end of the
    // constructor.
    m_label = PanelWidgets::plainLabel({}, systemFont(13, QFont::DemiBold), StyleKit::styleTextPrimary(), this);
    m_count = PanelWidgets::plainLabel({}, systemFont(11), secondary, this);
    header->addWidget(m_symbol);
    header->addWidget(m_label);
    header->addStretch(1);
    header->addWidget(m_count);
    column->addLayout(header);

    // A widget rather than a bare layout, so that refreshContext can hide the whole row, its
    // margins included, with one setVisible call.
    m_truncation = new QWidget(this);
    auto *notice = new QHBoxLayout(m_truncation);
    notice->setContentsMargins(12, 0, 12, 8);
    notice->setSpacing(6);
    notice->addStretch(1);
    notice->addWidget(PanelWidgets::symbolLabel(QStringLiteral("info.circle.fill"), 10, StyleKit::systemOrange(), m_truncation));
    notice->addWidget(PanelWidgets::plainLabel(tr("Truncated to limit. Adjust in Settings > AI > Context."),
                                               systemFont(10), StyleKit::systemOrange(), m_truncation));
    notice->addStretch(1);
    column->addWidget(m_truncation);
    column->addWidget(divider(this));

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(11);
    m_contextEditor = bareEditor(mono, this);
    m_contextEditor->setAccessibleName(tr("Context"));
    auto *contextBox = new QVBoxLayout;
    contextBox->setContentsMargins(8, 4, 8, 4);
    contextBox->addWidget(m_contextEditor);
    // The only stretch in the column: spare height goes to the context editor while the other rows
    // keep their own.
    column->addLayout(contextBox, 1);
    column->addWidget(divider(this));

    auto *notes = new QVBoxLayout;
    notes->setContentsMargins(12, 8, 12, 8);
    notes->setSpacing(4);
    auto *notesHeading = new QHBoxLayout;
    notesHeading->setSpacing(4);
    notesHeading->addWidget(PanelWidgets::symbolLabel(QStringLiteral("note.text"), 10, secondary, this));
    notesHeading->addWidget(PanelWidgets::plainLabel(tr("Notes"), systemFont(11, QFont::Medium), secondary, this));
    notesHeading->addWidget(PanelWidgets::plainLabel(tr("- persists across messages"), systemFont(9),
                                                     StyleKit::withAlpha(secondary, 0.5), this));
    notesHeading->addStretch(1);
    notes->addLayout(notesHeading);
    m_notesEditor = bareEditor(systemFont(11), this);
    m_notesEditor->setAccessibleName(tr("Notes"));
    m_notesEditor->setPlaceholderText(tr("Colors, file paths, style notes, constraints..."));
    // 60 pixels for the text plus 12 for the style sheet's padding, 6 above and 6 below. Change
    // this sum together with that padding.
    m_notesEditor->setFixedHeight(60 + 12);
    // The type selector also matches subclasses, so it reaches the PlainTextEdit that bareEditor
    // returns, but not child widgets such as its scroll bars.
    m_notesEditor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border-radius: 6px; padding: 6px; }")
                                     .arg(PanelWidgets::css(StyleKit::styleSurface())));
    notes->addWidget(m_notesEditor);
    column->addLayout(notes);
    column->addWidget(divider(this));

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 12, 12, 12);
    m_copy = new QPushButton(Icons::icon(QStringLiteral("doc.on.doc")), tr("Copy"), this);
    m_copy->setFlat(true);
    m_copy->setFont(systemFont(11));
    m_done = new QPushButton(tr("Done"), this);
    m_done->setFont(systemFont(11));
    // Keeps Done from becoming a dialog's default button, which Enter would press.
    m_done->setAutoDefault(false);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    buttons->addWidget(m_done);
    column->addLayout(buttons);

    // Copies the model's context text, without the notes.
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_chat.contextText(), QClipboard::Clipboard);
    });
    connect(m_done, &QPushButton::clicked, this, &ContextViewer::doneClicked);
    // Runs for every change of the text, including one made by setPlainText during a refresh, and
    // hands over the whole text each time.
    connect(m_contextEditor, &QPlainTextEdit::textChanged, this,
            [this] { m_chat.setContextText(m_contextEditor->toPlainText()); });
    connect(m_notesEditor, &QPlainTextEdit::textChanged, this,
            [this] { m_chat.setContextNotes(m_notesEditor->toPlainText()); });
    connect(&m_chat, &AIChatViewModel::contextChanged, this, &ContextViewer::refreshContext);
    connect(&m_chat, &AIChatViewModel::contextNotesChanged, this, &ContextViewer::refreshNotes);
    // The signals above report later changes only, so the present state has to be fetched once
    // here; otherwise the header and editors would stay blank until the model next changed.
    refreshContext();
    refreshNotes();
}

void ContextViewer::refreshContext()
{
    // Read once so that the symbol, its colour and the notice agree: an orange triangle with the
    // notice when cut, a green document without it otherwise.
    const bool cut = m_chat.isContextTruncated();
    PanelWidgets::setSymbol(m_symbol, cut ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("doc.text.fill"),
                            14, cut ? StyleKit::systemOrange() : StyleKit::systemGreen());
    m_label->setText(m_chat.contextLabel());
    // Graphemes does the counting because QString::size counts UTF-16 units, by which a single
    // emoji such as U+1F600 is already 2.
    m_count->setText(tr("%1 chars").arg(Graphemes::count(m_chat.contextText())));
    m_truncation->setVisible(cut);
    setTextKeepingCaret(m_contextEditor, m_chat.contextText());
}

// Leaves the header alone, since its label and count describe the context text and not the notes.
void ContextViewer::refreshNotes()
{
    setTextKeepingCaret(m_notesEditor, m_chat.contextNotes());
}
