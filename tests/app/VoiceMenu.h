#pragma once

#include "chrome/PaneBarMenuButton.h"
#include "chrome/WindowPaneBars.h"
#include "vault/VaultManager.h"
#include "voice/VoiceRecorder.h"
#include "window/MainWindowView.h"

#include "PrivateSoundServer.h"
#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Chooses `text` ("Record & Transcribe") in the editor pane bar's microphone menu.
inline void chooseVoiceItem(MainWindowView *view, const QString &text)
{
    auto *bar = view->findChild<WindowEditorPaneBar *>();
    ASSERT_TRUE(bar && bar->voiceMenu());
    for (QAction *action : bar->voiceMenu()->popup()->actions()) {
        // A menu shows "&&" as one "&".
        if (QString(action->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) == text) {
            action->trigger();
            return;
        }
    }
    FAIL() << "no " << text.toStdString() << " item";
}

// "Record Voice Note" chosen in `view`, into the open vault, from
// `microphone` (started) hearing a voice-like sound: returns once a second
// of it is recorded.
inline void recordVoiceNote(MainWindowView *view, PrivateSoundServer &microphone)
{
    VoiceRecorder *recorder = view->voiceRecorder();
    chooseVoiceItem(view, QStringLiteral("Record Voice Note"));
    ASSERT_TRUE(recorder->isRecording());
    ASSERT_TRUE(microphone.waitForListener());
    microphone.startLive();
    ASSERT_TRUE(waitUntil([&] { return recorder->duration() >= 1.0; }, 60000));
}

// An empty vault, open for the test's length.
struct OpenTestVault
{
    QTemporaryDir dir;
    OpenTestVault() { VaultManager::shared().openVault(QUrl::fromLocalFile(dir.path())); }
    ~OpenTestVault() { VaultManager::shared().closeVault(); }
};
