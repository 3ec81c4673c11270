/*
 * Holds in-memory copies of stored settings and signals when one of them changes. Values flow one
 * way: setEditorFontSize() writes only to the store, and the store's valueChanged leads to
 * reload(), which reads the value back, updates the field and emits. A change written to the store
 * from elsewhere thus takes the same path.
 */
#include "window/SharedWindowSettings.h"

#include "platform/UserDefaults.h"

SharedWindowSettings::SharedWindowSettings(UserDefaults &store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    m_editor = EditorSettings::read(store);
    // The fallbacks here and in reload() must agree, or a key without a value would read
    // differently at start and after a change.
    m_pdfPreviewGridLayout = store.boolValue(pdfPreviewGridLayoutKey, false);
    m_aiPanelOnLeft = store.boolValue(aiPanelSideKey, true);
    m_sidebarScale = store.doubleValue(sidebarScaleKey, 1.0);
    m_hasCompletedOnboarding = store.boolValue(hasCompletedOnboardingKey, false);
    connect(&store, &UserDefaults::valueChanged, this, &SharedWindowSettings::reload);
}

void SharedWindowSettings::setEditorFontSize(double size)
{
    m_store.setValue(EditorSettingKeys::editorFontSize, size);
}

void SharedWindowSettings::reload(const QString &key)
{
    // Sets the field before emitting, so a slot that reads the setting sees the new value; an
    // equal value emits nothing.
    const auto follow = [](auto &field, auto value, auto signal, SharedWindowSettings *self) {
        if (field == value)
            return;
        field = value;
        Q_EMIT(self->*signal)();
    };
    // The editor settings are read and compared as one group, so a change to one of their keys
    // gives a single editorChanged.
    if (EditorSettingKeys::all().contains(key)) {
        const EditorSettings editor = EditorSettings::read(m_store);
        if (editor != m_editor) {
            m_editor = editor;
            Q_EMIT editorChanged();
        }
    } else if (key == pdfPreviewGridLayoutKey) {
        follow(m_pdfPreviewGridLayout, m_store.boolValue(key, false), &SharedWindowSettings::pdfPreviewGridLayoutChanged,
               this);
    } else if (key == aiPanelSideKey) {
        follow(m_aiPanelOnLeft, m_store.boolValue(key, true), &SharedWindowSettings::aiPanelOnLeftChanged, this);
    } else if (key == sidebarScaleKey) {
        follow(m_sidebarScale, m_store.doubleValue(key, 1.0), &SharedWindowSettings::sidebarScaleChanged, this);
    } else if (key == hasCompletedOnboardingKey) {
        follow(m_hasCompletedOnboarding, m_store.boolValue(key, false),
               &SharedWindowSettings::hasCompletedOnboardingChanged, this);
    }
}
