#pragma once

#include "editor/AIStreamInsertion.h"
#include "editor/IncomingPlaces.h"
#include "voice/VoiceRecordingMode.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class MarkdownEditorCoordinator;
class QVariant;
class VoiceRecorder;
class WindowState;

// A document window's side of voice notes and dictation: the record toggle of
// the editor pane bar and the slash commands, the capsule's Stop, and the
// voice notifications. Text goes into the window's editor as an AI insertion
// (one undo step, highlighted) at the recording's own place, taken when it
// starts (the editor's IncomingPlaces); nothing is inserted without an editor.
class VoiceCapture : public QObject
{
    Q_OBJECT

public:
    // `isKeyWindow` tells whether the window's editor is in the key window.
    VoiceCapture(VoiceRecorder &recorder, WindowState &state, std::function<bool()> isKeyWindow,
                 QObject *parent = nullptr);

    VoiceRecorder &recorder() const { return m_recorder; }
    // Where the recorder's word on a microphone that let it down goes: the
    // window's top banner.
    void setShowMessage(std::function<void(const QString &)> showMessage);
    // Where a voice note asked for without an open vault says why and offers
    // to open one.
    void setOfferVault(std::function<void(const QString &)> offerVault);
    static inline const QString needsVaultMessage =
        QStringLiteral("Voice notes are saved in the vault's audio folder. Open a vault to record one.");

    // Idle: starts a recording in `mode`. Recording: stops the running one,
    // whatever mode it was started in, and inserts its result.
    void toggle(VoiceRecordingMode mode);
    // The capsule's Stop: this window's recording, no key-window test.
    void stopVoiceRecording();
    // The window closes or the program ends: a recording under way stops as
    // Stop stops it and its text goes into the editor, so that the document
    // is saved (or asked about) with it. A voice note is not transcribed
    // then, as nothing would be left to wait for the transcript: it goes in
    // without one.
    void stopBeforeClosing();

    // "com.vesk.recordVoiceNote" in the key window: a plain voice note.
    void handleRecordVoiceNote();
    // "com.vesk.liveDictationSegment": only while this window's recorder runs.
    void handleLiveDictationSegment(const QVariant &object);
    // "com.vesk.voiceTranscriptionComplete".
    void handleVoiceTranscriptionComplete(const QVariant &object);

private:
    // The text of a voice post meant for this window: one tagged with this
    // window's recorder, or untagged text while this window is key.
    std::optional<QString> textFor(const QVariant &object) const;
    void stopAndInsert(bool mayTranscribe);
    void insert(const QString &text, AIInsertionKind kind);
    // The recording's place in the window's editor: taken when it starts,
    // or with its first text when the editor came later.
    void openSource();
    void closeSource();

    VoiceRecorder &m_recorder;
    WindowState &m_state;
    std::function<bool()> m_isKeyWindow;
    std::function<void(const QString &)> m_showMessage;
    std::function<void(const QString &)> m_offerVault;
    QPointer<MarkdownEditorCoordinator> m_sourceEditor;
    IncomingPlaces::Source m_source = 0;
};
