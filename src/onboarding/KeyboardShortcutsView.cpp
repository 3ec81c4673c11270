/*
 * Lists the program's keyboard shortcuts in a scrolling sheet, grouped under section headings.
 * rows() gives the entries in display order, chip() turns each into its key text, and the
 * constructor walks them once to build the labels. Since that happens only at construction, a
 * sheet that is already open does not pick up later changes to the key texts. The close button and
 * SheetKeys share one dismissal callback.
 */
#include "onboarding/KeyboardShortcutsView.h"

#include "onboarding/SheetKeys.h"
#include "onboarding/SheetParts.h"

#include "platform/Icons.h"
#include "style/StyleKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *label(const QString &text, const QFont &font, const QColor &colour)
{
    return SheetParts::plainText(text, font, colour);
}

} // namespace

// Rows of one section must stay next to each other, because the constructor opens a new heading
// whenever the section name changes; a File row placed after the View rows would bring up a second
// File heading. The last value is the key text for a row without a command and stays empty for the
// others.
QList<KeyboardShortcutsView::Row> KeyboardShortcutsView::rows()
{
    using C = ShortcutCommand;
    const QString file = tr("File"), view = tr("View"), formatting = tr("Formatting"), editing = tr("Editing"),
                  headings = tr("Headings"), ai = tr("AI Workspace"), diagrams = tr("Diagrams"), general = tr("General");
    return {
        {file, tr("New document"), C::newDocument, {}},
        {file, tr("Open document"), C::openDocument, {}},
        {file, tr("Save"), C::save, {}},
        {file, tr("Save As..."), C::saveAs, {}},
        // The export dialog's own key, not Quick Export PDF's.
        {file, tr("Export..."), C::exportDocument, {}},
        {view, tr("Editor only"), C::editorOnly, {}},
        {view, tr("Split view"), C::splitView, {}},
        {view, tr("Preview only"), C::previewOnly, {}},
        {view, tr("Toggle preview"), C::togglePreview, {}},
        {view, tr("Toggle PDF preview"), C::togglePDFPreview, {}},
        {view, tr("Toggle outline sidebar"), C::toggleOutline, {}},
        {view, tr("Toggle focus mode"), C::toggleFocusMode, {}},
        {view, tr("Increase font size"), C::increaseFontSize, {}},
        {view, tr("Decrease font size"), C::decreaseFontSize, {}},
        {view, tr("Reset font size"), C::resetFontSize, {}},
        {formatting, tr("Bold"), C::bold, {}},
        {formatting, tr("Italic"), C::italic, {}},
        {formatting, tr("Inline code"), C::inlineCode, {}},
        {formatting, tr("Insert link"), C::link, {}},
        {formatting, tr("Insert Table of Contents"), C::tableOfContents, {}},
        {editing, tr("Find"), C::find, {}},
        {editing, tr("Find and Replace"), C::findReplace, {}},
        {editing, tr("Undo"), C::undo, {}},
        {editing, tr("Redo"), C::redo, {}},
        {headings, tr("Heading 1"), C::heading1, {}},
        {headings, tr("Heading 2"), C::heading2, {}},
        {headings, tr("Heading 3"), C::heading3, {}},
        {ai, tr("Toggle AI panel"), C::toggleAIPanel, {}},
        // A menu, not a key.
        {diagrams, tr("Diagrams menu (16 Mermaid types)"), std::nullopt, tr("Insert +")},
        {general, tr("Settings"), C::settings, {}},
        {general, tr("Show shortcuts"), C::showKeyboardShortcuts, {}},
    };
}

// Asking CommandShortcuts for the text keeps the sheet from holding a second copy of the keys. The
// row's own text is read only when it has no command, as with "Insert +" for the Diagrams menu.
QString KeyboardShortcutsView::chip(const Row &row)
{
    return row.command ? CommandShortcuts::text(*row.command) : row.keys;
}

KeyboardShortcutsView::KeyboardShortcutsView(std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent)
    , m_dismiss(std::move(dismiss))
{
    // Without a callback the sheet closes itself. It hides at once but is deleted later, since the
    // call can come from its own close button, which must outlive its click handler.
    if (!m_dismiss) {
        m_dismiss = [this] {
            hide();
            deleteLater();
        };
    }
    setObjectName(QStringLiteral("keyboardShortcutsSheet"));
    // Never taller than the window: the list gives way, header and close stay.
    setFixedWidth(340);
    setMaximumHeight(700);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    const QColor secondary = StyleKit::styleTextSecondary();

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 12, 12);
    header->addWidget(label(tr("Keyboard Shortcuts"), StyleKit::pixelFont(15, QFont::DemiBold),
                            StyleKit::styleTextPrimary()));
    header->addStretch(1);
    header->addWidget(SheetParts::closeButton(secondary, devicePixelRatioF(), [this] { m_dismiss(); }));
    // Given the same dismissal as the close button, so both ways out end alike.
    new SheetKeys(this, [this] { m_dismiss(); });

    auto *content = new QWidget;
    auto *sections = new QVBoxLayout(content);
    sections->setContentsMargins(20, 20, 12, 20);
    sections->setSpacing(18);
    // Null until the first section opens. That happens on the first row, as its section name
    // differs from the empty string in "current", so rows always have a column to go into.
    QVBoxLayout *rowsColumn = nullptr;
    QString current;
    QFont sectionFont = StyleKit::pixelFont(11, QFont::DemiBold);
    sectionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    QFont chipFont = StyleKit::pixelFont(12);
    chipFont.setFamily(QStringLiteral("monospace"));
    for (const Row &row : rows()) {
        // The five File rows, for example, make one heading: the first differs from "current", the
        // next four match it, and the first View row starts the next section.
        if (row.section != current) {
            current = row.section;
            auto *section = new QVBoxLayout;
            section->setSpacing(8);
            // Only the label is in capitals; "current" keeps the name as rows() gave it, so the
            // comparison still works.
            section->addWidget(label(row.section.toUpper(), sectionFont, secondary));
            rowsColumn = new QVBoxLayout;
            rowsColumn->setSpacing(6);
            section->addLayout(rowsColumn);
            sections->addLayout(section);
        }
        auto *line = new QHBoxLayout;
        auto *description = label(row.description, StyleKit::pixelFont(13), StyleKit::styleTextPrimary());
        description->setMinimumWidth(0);
        // The width of the description's text is ignored, so a long one gives up room instead of
        // pushing its key chip past the edge, where no horizontal scroll bar could bring it back.
        description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(description, 1);
        auto *key = label(chip(row), chipFont, secondary);
        key->setObjectName(QStringLiteral("shortcutChip"));
        key->setStyleSheet(QStringLiteral("background:rgba(196,198,208,0.1);border-radius:4px;padding:4px 8px;"));
        line->addWidget(key);
        rowsColumn->addLayout(line);
    }
    // Takes up any spare height, so the sections stay at the top instead of spreading out.
    sections->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    // Lets the content follow the viewport's width, which gives the descriptions their stretch and
    // lines the chips up on the right.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Viewport and content leave their backgrounds unpainted, so the colour filled in by
    // paintEvent() shows through behind the list.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(header);
    root->addWidget(divider);
    // Only the list has a stretch factor, so it takes the height that header and divider leave.
    root->addWidget(scroll, 1);
}

// A fixed size, whatever the number of rows. Under the Maximum policy set in the constructor, 700
// is the most the sheet takes, and a layout may give it less.
QSize KeyboardShortcutsView::sizeHint() const
{
    return {340, 700};
}

// Fills the whole sheet first; child widgets paint afterwards, so the chips' nearly transparent
// background blends with this colour.
void KeyboardShortcutsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), StyleKit::styleBackground());
}
