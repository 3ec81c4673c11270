/*
 * Builds the chat's input area and keeps it in step with the chat model, which owns the text, the
 * context, the files and the errors shown here. The constructor lays out the rows, connects each
 * model signal to a refresh method that reads the model again, and then runs the refreshes once,
 * because signals report only later changes. User actions travel the other way: buttons and the
 * prompt call the model, and the widgets change when the model answers with a signal. File drags
 * reach the bar through an event filter on the input box and on the prompt's viewport, which also
 * drives the box's highlight.
 */
#include "ai/panel/ChatInputBar.h"

#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ConversationManager.h"
#include "ai/engine/LLMService.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelRules.h"
#include "ai/panel/AnchoredPopover.h"
#include "ai/panel/ChatPromptEditor.h"
#include "ai/panel/ContextViewer.h"
#include "ai/panel/PanelWidgets.h"
#include "ai/panel/VaultContextPill.h"
#include "platform/ElidingLabel.h"
#include "platform/Graphemes.h"
#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "platform/UserDefaults.h"
#include "style/FlowLayout.h"
#include "style/StyleKit.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace PanelWidgets;

namespace {

// The rounded box around the prompt and its toolbar; its outline lights up
// (thicker, in the accent) while a file drag hovers over it, easing out over
// 0.15 s either way.
class InputBox : public QWidget
{
public:
    // Each animation step stores the highlight and asks for a repaint, so painting itself needs no
    // knowledge of the animation.
    explicit InputBox(QWidget *parent)
        : QWidget(parent)
        , m_animation(new QVariantAnimation(this))
    {
        // Without this Qt sends the box no drag events, and the bar's event filter would see just
        // those over the text area.
        setAcceptDrops(true);
        m_animation->setDuration(150);
        m_animation->setEasingCurve(QEasingCurve::OutQuad);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_highlight = value.toReal();
            update();
        });
    }

    // Called again on each drag move, so an unchanged state returns early; otherwise every move
    // would restart the animation and it would not finish while the pointer travels.
    void setTargeted(bool targeted)
    {
        if (targeted == m_targeted)
            return;
        m_targeted = targeted;
        const qreal to = targeted ? 1.0 : 0.0;
        m_animation->stop();
        // A hidden box takes the final look at once, so it does not start easing where nobody sees
        // it.
        if (!isVisible()) {
            m_highlight = to;
            update();
            return;
        }
        // Easing starts from the present value, not from 0 or 1: a drag that leaves at a highlight
        // of 0.4 fades from 0.4, with no jump.
        m_animation->setStartValue(m_highlight);
        m_animation->setEndValue(to);
        m_animation->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The outline is 1 wide at rest and 1.5 when lit. A stroke lies half on each side of its
        // path, so the shape is inset by half the width (0.75 when lit) to keep the whole outline
        // inside the widget.
        const qreal line = 1.0 + 0.5 * m_highlight;
        const QRectF shape = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        QPainterPath path;
        path.addRoundedRect(shape, 12, 12);
        painter.fillPath(path, StyleKit::styleSurfaceHigh());
        const QColor rest = StyleKit::withAlpha(StyleKit::styleAccentSecondary(), 0.15);
        const QColor lit = StyleKit::styleAccent();
        // Blends one colour channel: a highlight of 0 gives the resting value, 1 the lit one, 0.5
        // the middle. Alpha is blended as well, since the resting outline is mostly transparent.
        const auto mix = [this](float from, float to) { return from + (to - from) * float(m_highlight); };
        const QColor outline = QColor::fromRgbF(mix(rest.redF(), lit.redF()), mix(rest.greenF(), lit.greenF()),
                                                mix(rest.blueF(), lit.blueF()), mix(rest.alphaF(), lit.alphaF()));
        painter.strokePath(path, QPen(outline, line));
    }

private:
    QVariantAnimation *m_animation;
    // The state last asked for, while m_highlight is how far the look has come, from 0 to 1; the
    // two differ while the animation runs.
    bool m_targeted = false;
    qreal m_highlight = 0;
};

// Makes the button without a background; setRoundFill adds it, because the send button's fill
// changes with the prompt. The icon is drawn for the parent screen's pixel ratio at the time of
// creation.
QToolButton *roundButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setFixedSize(22, 22);
    button->setFocusPolicy(Qt::TabFocus);
    button->setIcon(QIcon(Icons::pixmap(symbol, 11, StyleKit::styleOnAccent(), button->devicePixelRatioF())));
    button->setIconSize(QSize(11, 11));
    button->setAccessibleName(name);
    return button;
}

// The radius of 11 is half the button's fixed 22-point side, which makes the fill a full circle; a
// new button size needs a new radius here. Each call replaces the whole style sheet.
void setRoundFill(QToolButton *button, const QColor &fill)
{
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 11px; background: %1; }")
                              .arg(css(fill)));
}

} // namespace

// Keeps references to the chat and the store, so both must outlive the bar. The widgets must all
// exist before the refresh calls at the end, since these write to them without checking.
ChatInputBar::ChatInputBar(AIChatViewModel &chat, VaultEmbeddingsService &embeddings, UserDefaults &store,
                           QWidget *parent)
    : QWidget(parent)
    , m_chat(chat)
    , m_store(store)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // Row 1: context chip, clear button, last error.
    auto *chipRow = new QHBoxLayout;
    chipRow->setContentsMargins(12, 0, 12, 0);
    chipRow->setSpacing(4);
    m_contextChip = new QToolButton(this);
    m_contextChip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_contextChip->setFocusPolicy(Qt::TabFocus);
    m_contextChip->setFont(systemFont(9, QFont::Medium));
    m_contextChip->setIconSize(QSize(8, 8));
    m_contextChip->setCursor(Qt::PointingHandCursor);
    m_clearContext = symbolButton(QStringLiteral("xmark"), 7, StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5),
                                  tr("Clear context"), this);
    // A long error keeps its start and ends in "…"; the tooltip has it whole.
    m_error = new ElidingLabel(this);
    m_error->setFont(systemFont(9));
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, StyleKit::styleError());
    m_error->setPalette(errorPalette);
    // With the width ignored, a long error does not raise the row's minimum width and push the
    // panel wider; the label takes what is left and elides.
    m_error->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_error->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    chipRow->addWidget(m_contextChip);
    chipRow->addWidget(m_clearContext);
    // The line takes all the room the chips leave; its text stands at the right.
    chipRow->addWidget(m_error, 1);
    column->addLayout(chipRow);
    // A history that cannot be written is rare and its cause is the point
    // (a read-only folder, a full disk): it wraps rather than lose its end.
    m_saveProblem = new QLabel(this);
    // Shows the message literally; QLabel would otherwise guess the format and could take text
    // with angle brackets for markup.
    m_saveProblem->setTextFormat(Qt::PlainText);
    m_saveProblem->setWordWrap(true);
    m_saveProblem->setFont(systemFont(9));
    m_saveProblem->setPalette(errorPalette);
    m_saveProblem->setContentsMargins(12, 0, 12, 0);
    m_saveProblem->hide();
    column->addWidget(m_saveProblem);

    // Row 2: the attached files.
    m_fileChips = new QWidget(this);
    m_fileFlow = new FlowLayout(m_fileChips, 4);
    m_fileFlow->setContentsMargins(12, 0, 12, 0);
    column->addWidget(m_fileChips);

    // Row 3: the input box.
    auto *boxMargin = new QVBoxLayout;
    boxMargin->setContentsMargins(12, 0, 12, 12);
    m_inputBox = new InputBox(this);
    // InputBox only knows how to show the highlight; deciding which drags count is left to the
    // bar's eventFilter.
    m_inputBox->installEventFilter(this);
    auto *box = new QVBoxLayout(m_inputBox);
    box->setContentsMargins(0, 4, 0, 4);
    box->setSpacing(0);
    m_prompt = new ChatPromptEditor(m_inputBox);
    auto *promptArea = new QVBoxLayout;
    promptArea->setContentsMargins(8, 8, 8, 0);
    promptArea->addWidget(m_prompt);
    box->addLayout(promptArea);
    // A file dropped on the text attaches like one dropped on the rest of
    // the box, instead of the text area typing its name (or, for a note of
    // the vault's file list, its wikilink).
    m_prompt->viewport()->installEventFilter(this);

    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(12, 4, 12, 4);
    toolbar->setSpacing(12);
    m_attachContext = symbolButton(QStringLiteral("doc.viewfinder"), 15, StyleKit::styleTextSecondary(),
                                   tr("Attach document/selection as context"), m_inputBox);
    m_attachFiles = symbolButton(QStringLiteral("paperclip"), 15, StyleKit::styleTextSecondary(),
                                 tr("Attach reference files"), m_inputBox);
    m_pill = new VaultContextPill(chat, embeddings, store, m_inputBox);
    // Created without a description, as refreshToolbar sets one that depends on whether streaming
    // is on.
    m_streamToggle = symbolButton(QStringLiteral("text.cursor"), 14, StyleKit::styleAccentSecondary(), {}, m_inputBox);
    m_streamToggle->setCheckable(true);
    m_send = roundButton(QStringLiteral("arrow.up"), tr("Send message"), m_inputBox);
    m_stop = roundButton(QStringLiteral("stop.fill"), tr("Stop generating"), m_inputBox);
    setRoundFill(m_stop, StyleKit::styleError());
    toolbar->addWidget(m_attachContext);
    toolbar->addWidget(m_attachFiles);
    toolbar->addWidget(m_pill);
    toolbar->addWidget(m_streamToggle);
    toolbar->addStretch(1);
    // Send and stop both sit in the layout and share one place: refreshSendState shows one and
    // hides the other.
    toolbar->addWidget(m_send);
    toolbar->addWidget(m_stop);
    box->addLayout(toolbar);
    boxMargin->addWidget(m_inputBox);
    column->addLayout(boxMargin);

    connect(m_contextChip, &QToolButton::clicked, this, &ChatInputBar::openContextViewer);
    connect(m_clearContext, &QToolButton::clicked, &m_chat, &AIChatViewModel::clearContext);
    // The editor is asked for at the click, so the capture uses the one the chat has at that
    // moment.
    connect(m_attachContext, &QToolButton::clicked, this, [this] { m_chat.captureContext(m_chat.editor()); });
    connect(m_attachFiles, &QToolButton::clicked, &m_chat, &AIChatViewModel::chooseFilesToAttach);
    // A checkable button flips its own checked state before it reports the click. The refresh then
    // sets it from the model, so the button cannot drift from the value the model holds.
    connect(m_streamToggle, &QToolButton::clicked, this, [this] {
        m_chat.setStreamIntoEditor(!m_chat.streamIntoEditor());
        refreshToolbar();
    });
    connect(m_send, &QToolButton::clicked, &m_chat, &AIChatViewModel::sendMessage);
    connect(m_stop, &QToolButton::clicked, &m_chat, &AIChatViewModel::stopGenerating);
    connect(m_prompt, &ChatPromptEditor::sendRequested, &m_chat, &AIChatViewModel::sendMessage);
    connect(m_prompt, &ChatPromptEditor::stopRequested, &m_chat, &AIChatViewModel::stopGenerating);
    // Collects the user's own messages, in the order of visibleMessages, each time the prompt
    // asks; no copy is kept that could go stale when the conversation changes.
    m_prompt->setRecallSource([this] {
        QStringList sent;
        for (const ChatMessage &message : m_chat.visibleMessages()) {
            if (message.role == ChatRole::User)
                sent << message.content;
        }
        return sent;
    });
    // First half of a two-way link: typing updates the model, whose inputTextChanged then comes
    // back to the next handler.
    connect(m_prompt, &ChatPromptEditor::textChanged, this, [this] { m_chat.setInputText(m_prompt->toPlainText()); });
    connect(&m_chat, &AIChatViewModel::inputTextChanged, this, [this] {
        // The comparison ends that round trip. Setting the same text again would move the cursor
        // to the start and drop the undo history on each keystroke. Only a text that came from
        // elsewhere, such as the model clearing it, is written to the prompt.
        if (m_prompt->toPlainText() != m_chat.inputText())
            m_prompt->setPlainText(m_chat.inputText());
        refreshSendState();
    });
    connect(&m_chat, &AIChatViewModel::isLoadingChanged, this, &ChatInputBar::refreshSendState);
    connect(&m_chat, &AIChatViewModel::contextChanged, this, &ChatInputBar::refreshContextRow);
    connect(&m_chat, &AIChatViewModel::contextChanged, this, &ChatInputBar::refreshToolbar);
    connect(&m_chat, &AIChatViewModel::contextNotesChanged, this, &ChatInputBar::refreshContextRow);
    connect(&m_chat, &AIChatViewModel::errorMessageChanged, this, &ChatInputBar::refreshError);
    // The chat may have no conversation manager; refreshError makes the same check and then shows
    // no save problem.
    if (ConversationManager *conversations = m_chat.conversationManager())
        connect(conversations, &ConversationManager::saveProblemChanged, this, &ChatInputBar::refreshError);
    connect(&m_chat, &AIChatViewModel::attachedFilesChanged, this, &ChatInputBar::refreshFiles);
    connect(&m_chat, &AIChatViewModel::streamIntoEditorChanged, this, &ChatInputBar::refreshToolbar);
    // The store reports each changed key, and the placeholder depends on the model name alone
    // among them.
    connect(&m_store, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == LLMSettings::modelNameKey)
            refreshPlaceholder();
    });

    // Takes over a text the model already holds, so a bar created later does not start with an
    // empty prompt.
    m_prompt->setPlainText(m_chat.inputText());
    refreshContextRow();
    refreshError();
    refreshFiles();
    refreshToolbar();
    refreshSendState();
    refreshPlaceholder();
}

// The text depends on the stored model name and on whether Apple Intelligence is available. The
// bar itself reacts to the first alone; the second is read anew on each call, so whoever learns of
// a change there has to call this.
void ChatInputBar::refreshPlaceholder()
{
    const QString placeholder = AIPanelRules::placeholderText(m_store.stringValue(LLMSettings::modelNameKey),
                                                              LLMService::isAppleIntelligenceAvailable());
    if (placeholder == m_prompt->placeholderText())
        return;
    m_prompt->setPlaceholderText(placeholder);
    // The editor repaints only when its text turns empty or not: a new
    // placeholder over a prompt that stays empty would wait for a click.
    m_prompt->viewport()->update();
}

// The chip and the clear button are decided separately: the chip's text also takes the context
// notes into account, while the clear button needs an actual context. Without a text the hidden
// chip keeps its old look, which is replaced before it shows again.
void ChatInputBar::refreshContextRow()
{
    const auto text = AIPanelRules::contextChipText(m_chat.hasContext(), m_chat.contextText(), m_chat.contextNotes());
    m_contextChip->setVisible(text.has_value());
    m_clearContext->setVisible(m_chat.hasContext());
    if (!text)
        return;
    // A context that was cut short turns the chip orange with a warning triangle; a complete one
    // shows in the accent with a plus.
    const bool cut = m_chat.isContextTruncated();
    const QColor colour = cut ? StyleKit::systemOrange() : StyleKit::styleAccent();
    m_contextChip->setText(*text);
    m_contextChip->setAccessibleName(*text);
    m_contextChip->setToolTip(tr("Show the context"));
    m_contextChip->setIcon(QIcon(Icons::pixmap(cut ? QStringLiteral("exclamationmark.triangle.fill")
                                                   : QStringLiteral("plus.square.fill"),
                                               8, colour, devicePixelRatioF())));
    m_contextChip->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none;"
                                                " border-radius: 4px; padding: 2px 6px; }")
                                     .arg(css(colour), css(colour, 0.10)));
}

// Fills two labels from two sources: the manager's save problem, which wraps in full, and the
// chat's last error, which gets one line. Either is hidden when it has nothing to say, and both
// may show together.
void ChatInputBar::refreshError()
{
    const ConversationManager *conversations = m_chat.conversationManager();
    const QString problem = conversations ? conversations->saveProblem().value_or(QString()) : QString();
    m_saveProblem->setText(problem);
    m_saveProblem->setVisible(!problem.isEmpty());
    const QString text = m_chat.errorMessage().value_or(QString());
    // The label has one line, so line breaks become spaces: an error of two lines "a" and "b"
    // reads "a b".
    m_error->setFullText(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    m_error->setVisible(!text.isEmpty());
}

// Rebuilds the whole row from the model's list instead of working out differences, so the chips'
// order and content match that list after any change.
void ChatInputBar::refreshFiles()
{
    while (QLayoutItem *item = m_fileFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QColor accent = StyleKit::styleAccent();
    for (const AIChatViewModel::AttachedFile &file : m_chat.attachedFiles()) {
        auto *chip = new QWidget(m_fileChips);
        chip->setObjectName(QStringLiteral("fileChip"));
        // The background is meant for the chip alone. Selecting by object name keeps the rule from
        // spreading to the labels and the button inside, which a bare declaration would also
        // style.
        chip->setAttribute(Qt::WA_StyledBackground);
        chip->setStyleSheet(QStringLiteral("#fileChip { background: %1; border-radius: 6px; }").arg(css(accent, 0.10)));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(6, 2, 6, 2);
        row->setSpacing(3);
        row->addWidget(symbolLabel(QStringLiteral("doc.text"), 8, accent, chip));
        auto *name = plainLabel(file.name, systemFont(9, QFont::Medium), accent, chip);
        name->setToolTip(plainToolTip(file.name));
        row->addWidget(name);
        QFont mono = systemFont(8);
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(QStringLiteral("monospace"));
        row->addWidget(plainLabel(AIPanelRules::compactCount(Graphemes::count(file.content)), mono,
                                  StyleKit::withAlpha(accent, 0.5), chip));
        auto *remove = symbolButton(QStringLiteral("xmark"), 7, accent, tr("Remove %1").arg(file.name), chip);
        // The handler keeps its own copy of the name, as the loop's reference is not valid by the
        // time of the click. The name is also what the model removes by.
        const QString fileName = file.name;
        connect(remove, &QToolButton::clicked, this, [this, fileName] { m_chat.removeAttachedFile(fileName); });
        row->addWidget(remove);
        m_fileFlow->addWidget(chip);
    }
    // Hidden when empty, so that the column reserves neither height nor spacing for it.
    m_fileChips->setVisible(!m_chat.attachedFiles().isEmpty());
    const QColor paperclip = m_chat.attachedFiles().isEmpty() ? StyleKit::styleTextSecondary() : accent;
    setButtonLook(m_attachFiles, QStringLiteral("paperclip"), 15, paperclip, tr("Attach reference files"));
}

// Brings both toggling buttons in line with the model: the context button is lit while a context
// is attached, and the stream button changes icon, colour and description together.
void ChatInputBar::refreshToolbar()
{
    const bool hasContext = m_chat.hasContext();
    setButtonLook(m_attachContext, QStringLiteral("doc.viewfinder"), 15,
                  hasContext ? StyleKit::styleAccent() : StyleKit::styleTextSecondary(),
                  tr("Attach document/selection as context"));
    const bool streams = m_chat.streamIntoEditor();
    setButtonLook(m_streamToggle, streams ? QStringLiteral("text.cursor") : QStringLiteral("text.append"), 14,
                  streams ? StyleKit::styleAccentSecondary() : StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5),
                  streams ? tr("Streaming into editor (click to disable)")
                          : tr("Stream responses into editor (click to enable)"));
    // Setting the check from code emits toggled but not clicked, so the click handler that flips
    // the model's setting does not run again.
    m_streamToggle->setChecked(streams);
}

// Called when the text or the loading state changes. Text made only of spaces and line breaks
// counts as blank and greys out the send button. This concerns the button alone: the prompt's own
// send request goes straight to the model.
void ChatInputBar::refreshSendState()
{
    const bool loading = m_chat.isLoading();
    const bool blank = m_chat.inputText().trimmed().isEmpty();
    m_prompt->setIsLoading(loading);
    m_send->setVisible(!loading);
    m_stop->setVisible(loading);
    m_send->setEnabled(!blank);
    setRoundFill(m_send, blank ? StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.3) : StyleKit::styleAccent());
}

// At most one viewer is open: a second click on the chip does nothing while m_viewerPopover is
// set. That pointer is also what showContextViewer reports, so it has to be cleared on each close.
void ChatInputBar::openContextViewer()
{
    if (m_viewerPopover)
        return;
    auto *viewer = new ContextViewer(m_chat);
    m_viewerPopover = new AnchoredPopover(viewer, QSize(420, 450), m_contextChip);
    connect(viewer, &ContextViewer::doneClicked, m_viewerPopover, &QWidget::close);
    // Every way of closing ends here, Done included. The popover is still sending its signal at
    // this point, so it is deleted later, from the event loop, and the pointer is cleared at once
    // to let the viewer open again.
    connect(m_viewerPopover, &AnchoredPopover::closed, this, [this] {
        m_viewerPopover->deleteLater();
        m_viewerPopover = nullptr;
    });
    m_viewerPopover->open();
}

// Returning true ends the event here; returning false passes it on to the widget it was meant for.
// Drags without usable files take the second way, so dragging plain text into the prompt still
// works as the editor does it.
bool ChatInputBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_inputBox && watched != m_prompt->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Serves both cases, since QDragEnterEvent derives from QDragMoveEvent.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (droppedFiles(drag->mimeData(), &m_chat).isEmpty())
            return false;
        drag->acceptProposedAction();
        // The member is a plain QWidget because InputBox is known in this source alone; the
        // constructor assigns nothing but an InputBox, which makes the cast valid.
        static_cast<InputBox *>(m_inputBox)->setTargeted(true);
        return true;
    }
    case QEvent::DragLeave:
        static_cast<InputBox *>(m_inputBox)->setTargeted(false);
        return false;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // Qt sends no leave event after a drop, so the highlight is put out here, before the early
        // return; otherwise a drop without files would leave the box lit.
        static_cast<InputBox *>(m_inputBox)->setTargeted(false);
        const QStringList files = droppedFiles(drop->mimeData(), &m_chat);
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        for (const QString &file : files)
            m_chat.attachFile(file);
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
