#include "window/VoiceCapture.h"

#include "editor/HighlightingTextView.h"
#include "editor/InsertionPlace.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "vault/VaultManager.h"
#include "voice/VoiceRecorder.h"
#include "voice/VoiceText.h"
#include "platform/TextTrim.h"
#include "window/WindowState.h"

#include <QVariant>

#include <algorithm>

VoiceCapture::VoiceCapture(VoiceRecorder &recorder, WindowState &state, std::function<bool()> isKeyWindow,
                           QObject *parent)
    : QObject(parent)
    , m_recorder(recorder)
    , m_state(state)
    , m_isKeyWindow(std::move(isKeyWindow))
{
    connect(&m_recorder, &VoiceRecorder::recordingFailed, this, [this](const QString &message) {
        if (m_showMessage)
            m_showMessage(message);
    });
}

void VoiceCapture::setShowMessage(std::function<void(const QString &)> showMessage)
{
    m_showMessage = std::move(showMessage);
}

void VoiceCapture::setOfferVault(std::function<void(const QString &)> offerVault)
{
    m_offerVault = std::move(offerVault);
}

void VoiceCapture::toggle(VoiceRecordingMode mode)
{
    if (m_recorder.isRecording()) {
        stopAndInsert(true);
        return;
    }
    m_recorder.setCurrentMode(mode);
    m_dictationEnd = QTextCursor();
    m_dictationStart = QTextCursor();
    if (mode == VoiceRecordingMode::liveDictation) {
        MarkdownEditorCoordinator *coordinator = m_state.editorCoordinator();
        if (HighlightingTextView *view = coordinator ? coordinator->textView() : nullptr) {
            const TextRange selection = coordinator->selectedRange();
            m_dictationStart = QTextCursor(view->document());
            m_dictationStart.setPosition(selection.location);
            m_dictationStart.setPosition(selection.end(), QTextCursor::KeepAnchor);
            // An answer asked for at the same place goes after it.
            m_dictationStart.setKeepPositionOnInsert(true);
        }
    }
    // A refused start leaves the recorder idle; a microphone that lets it
    // down says so through recordingFailed. A voice note goes into the
    // vault: without one the user learns why nothing starts.
    if (mode == VoiceRecordingMode::liveDictation) {
        m_recorder.startLiveDictation();
    } else if (VaultManager::shared().vaultURL().isEmpty()) {
        if (m_offerVault)
            m_offerVault(needsVaultMessage);
    } else {
        m_recorder.startRecording();
    }
}

void VoiceCapture::stopVoiceRecording()
{
    stopAndInsert(true);
}

void VoiceCapture::stopBeforeClosing()
{
    // Still shown as recording while a stopped note is transcribed.
    if (m_recorder.isRecording())
        stopAndInsert(false);
}

void VoiceCapture::handleRecordVoiceNote()
{
    if (!m_isKeyWindow())
        return;
    toggle(VoiceRecordingMode::voiceNote);
}

void VoiceCapture::handleLiveDictationSegment(const QVariant &object)
{
    // A segment that arrives after the recording stopped is dropped.
    if (!m_recorder.isRecording())
        return;
    if (const std::optional<QString> text = textFor(object))
        insert(*text, AIInsertionKind::dictation);
}

void VoiceCapture::handleVoiceTranscriptionComplete(const QVariant &object)
{
    if (const std::optional<QString> text = textFor(object))
        insert(*text, AIInsertionKind::transcript);
}

std::optional<QString> VoiceCapture::textFor(const QVariant &object) const
{
    // Tagged text goes to the window whose recorder made it, even when
    // another window has become key meanwhile.
    if (object.metaType() == QMetaType::fromType<VoiceText>()) {
        const VoiceText voice = object.value<VoiceText>();
        if (voice.recorder == &m_recorder)
            return voice.text;
        return std::nullopt;
    }
    if (object.metaType() == QMetaType::fromType<QString>() && m_isKeyWindow())
        return object.toString();
    return std::nullopt;
}

void VoiceCapture::stopAndInsert(bool mayTranscribe)
{
    std::optional<QString> result;
    AIInsertionKind kind = AIInsertionKind::voiceNote;
    switch (m_recorder.currentMode()) {
    case VoiceRecordingMode::voiceNote:
        result = m_recorder.stopRecording(false);
        break;
    case VoiceRecordingMode::voiceNoteTranscribe:
        // The note with its transcript comes later as a notification.
        result = mayTranscribe ? m_recorder.stopRecording(true) : m_recorder.stopRecordingWithoutTranscript();
        break;
    case VoiceRecordingMode::liveDictation:
        result = m_recorder.stopLiveDictation();
        kind = AIInsertionKind::dictation;
        break;
    }
    if (result)
        insert(*result, kind);
}

// A voice note and a transcript go on lines of their own, as an answer does.
// Dictation goes where InsertionPlace says, and its later segments go on
// where the one before it ended (also after what the user typed there).
void VoiceCapture::insert(const QString &text, AIInsertionKind kind)
{
    MarkdownEditorCoordinator *coordinator = m_state.editorCoordinator();
    HighlightingTextView *view = coordinator ? coordinator->textView() : nullptr;
    if (!view)
        return;
    const QString document = view->documentText();
    const bool dictation = kind == AIInsertionKind::dictation;
    TextRange selection = coordinator->selectedRange();
    // While an answer streams into the editor, the caret is the answer's:
    // dictated words go on where the dictation's own caret was, where the
    // words before them ended or where it started.
    if (dictation && coordinator->isStreamingInsert) {
        if (!m_dictationEnd.isNull() && m_dictationEnd.document() == view->document())
            selection = {m_dictationEnd.position(), 0};
        else if (!m_dictationStart.isNull() && m_dictationStart.document() == view->document())
            selection = {m_dictationStart.selectionStart(), m_dictationStart.selectionEnd() - m_dictationStart.selectionStart()};
    }
    const bool goesOn = dictation && !m_dictationEnd.isNull() && m_dictationEnd.document() == view->document()
                        && selection.length == 0 && m_dictationEnd.position() == selection.location;
    const InsertionPlace place = goesOn      ? InsertionPlace::goingOn(document, selection.location)
                                 : dictation ? InsertionPlace::forDictation(document, selection)
                                             : InsertionPlace::forAnswer(document, selection);
    const QString fitted = place.fitted(text, document);
    // Empty text would only delete the selection.
    if (isBlank(fitted))
        return;
    const int end = place.separation == InsertionPlace::Separation::inSentence
                        ? coordinator->insertAIText(fitted, kind, place.target)
                        : coordinator->insertAIAnswer(fitted, kind, selection);
    m_dictationEnd = QTextCursor();
    if (dictation) {
        m_dictationEnd = QTextCursor(view->document());
        m_dictationEnd.setPosition(std::clamp(end, 0, view->document()->characterCount() - 1));
    }
}
