#include "window/VoiceCapture.h"

#include "editor/MarkdownEditorCoordinator.h"
#include "vault/VaultManager.h"
#include "voice/VoiceRecorder.h"
#include "voice/VoiceText.h"
#include "window/WindowState.h"

#include <QVariant>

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
    // A refused start leaves the recorder idle; a microphone that lets it
    // down says so through recordingFailed. A voice note goes into the
    // vault: without one the user learns why nothing starts.
    if (mode == VoiceRecordingMode::liveDictation) {
        openSource();
        m_recorder.startLiveDictation();
    } else if (VaultManager::shared().vaultURL().isEmpty()) {
        if (m_offerVault)
            m_offerVault(needsVaultMessage);
    } else {
        openSource();
        m_recorder.startRecording();
    }
}

void VoiceCapture::openSource()
{
    closeSource();
    MarkdownEditorCoordinator *coordinator = m_state.editorCoordinator();
    if (!coordinator || !coordinator->textView())
        return;
    m_sourceEditor = coordinator;
    m_source = coordinator->openSource();
}

void VoiceCapture::closeSource()
{
    if (m_sourceEditor)
        m_sourceEditor->closeSource(m_source);
    m_sourceEditor = nullptr;
    m_source = 0;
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
    if (const std::optional<QString> text = textFor(object)) {
        insert(*text, AIInsertionKind::transcript);
        closeSource();
    }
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
    // A transcribed note's text comes later, to the place the note was recorded at.
    bool textComesLater = false;
    switch (m_recorder.currentMode()) {
    case VoiceRecordingMode::voiceNote:
        result = m_recorder.stopRecording(false);
        break;
    case VoiceRecordingMode::voiceNoteTranscribe:
        // The note with its transcript comes later as a notification.
        result = mayTranscribe ? m_recorder.stopRecording(true) : m_recorder.stopRecordingWithoutTranscript();
        textComesLater = mayTranscribe && !result;
        break;
    case VoiceRecordingMode::liveDictation:
        result = m_recorder.stopLiveDictation();
        kind = AIInsertionKind::dictation;
        break;
    }
    if (result)
        insert(*result, kind);
    if (!textComesLater)
        closeSource();
}

// The text goes where the editor's IncomingPlaces says for this recording:
// a voice note and a transcript on lines of their own, as an answer does,
// dictation where InsertionPlace says, its later segments on from where the
// one before ended (also after what the user typed there).
void VoiceCapture::insert(const QString &text, AIInsertionKind kind)
{
    MarkdownEditorCoordinator *coordinator = m_state.editorCoordinator();
    if (!coordinator || !coordinator->textView())
        return;
    if (m_sourceEditor != coordinator || !coordinator->incomingPlaces().isOpen(m_source))
        openSource();
    coordinator->insertFromSource(m_source, text, kind);
}
