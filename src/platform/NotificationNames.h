/*
 * Gives the poster and the observers of a notification one shared spelling, since a post whose
 * name matches no observer's is dropped without any error.
 */
#pragma once

#include <QString>

// Names of the notifications the program's parts exchange through
// NotificationCenter. The payload of each is its object, never a dictionary.
namespace Notifications {
inline const QString insertMarkdown = QStringLiteral("com.vesk.insertMarkdown");
inline const QString showAIQuickActions = QStringLiteral("com.vesk.showAIQuickActions");
inline const QString recordVoiceNote = QStringLiteral("com.vesk.recordVoiceNote");
inline const QString documentDidSave = QStringLiteral("com.vesk.documentDidSave");
inline const QString applyTemplateContent = QStringLiteral("com.vesk.applyTemplateContent");
inline const QString captureFocusedWindowSidebarState = QStringLiteral("com.vesk.captureFocusedWindowSidebarState");
inline const QString voiceTranscriptionComplete = QStringLiteral("com.vesk.voiceTranscriptionComplete");
inline const QString liveDictationSegment = QStringLiteral("com.vesk.liveDictationSegment");
// Names are compared whole, with prefix and case. This one has no prefix, so a post of
// "com.vesk.aiStreamIntoEditorChanged" would not reach its observers.
inline const QString aiStreamIntoEditorChanged = QStringLiteral("aiStreamIntoEditorChanged");
inline const QString onboardingAction = QStringLiteral("tallowPress.onboardingAction");
inline const QString onboardingReregister = QStringLiteral("tallowPress.onboardingReregister");
} // namespace Notifications
