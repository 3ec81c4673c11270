#pragma once

#include "editor/EditorSettings.h"

#include <QObject>

class UserDefaults;

// The fifteen settings every document window shares, followed live from the
// user defaults: a change written by one window or by the settings window
// reaches every window. The editor's eleven come as EditorSettings; the
// other four have their own accessors. Defaults are used while a key is
// absent and are never written back.
class SharedWindowSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool pdfPreviewGridLayout READ pdfPreviewGridLayout NOTIFY pdfPreviewGridLayoutChanged)
    Q_PROPERTY(bool aiPanelOnLeft READ aiPanelOnLeft NOTIFY aiPanelOnLeftChanged)
    Q_PROPERTY(double sidebarScale READ sidebarScale NOTIFY sidebarScaleChanged)
    Q_PROPERTY(bool hasCompletedOnboarding READ hasCompletedOnboarding NOTIFY hasCompletedOnboardingChanged)

public:
    static inline const QString pdfPreviewGridLayoutKey = QStringLiteral("pdfPreviewGridLayout");
    static inline const QString aiPanelSideKey = QStringLiteral("aiPanelSide");
    static inline const QString sidebarScaleKey = QStringLiteral("sidebarScale");
    static inline const QString hasCompletedOnboardingKey = QStringLiteral("hasCompletedOnboarding");
    static constexpr double defaultEditorFontSize = 14.0;

    explicit SharedWindowSettings(UserDefaults &store, QObject *parent = nullptr);

    UserDefaults &store() const { return m_store; }

    const EditorSettings &editor() const { return m_editor; }
    bool pdfPreviewGridLayout() const { return m_pdfPreviewGridLayout; }
    // "aiPanelSide": true puts the side column on the left.
    bool aiPanelOnLeft() const { return m_aiPanelOnLeft; }
    double sidebarScale() const { return m_sidebarScale; }
    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }

    // Writes "editorFontSize"; the change comes back through editorChanged.
    void setEditorFontSize(double size);

Q_SIGNALS:
    void editorChanged();
    void pdfPreviewGridLayoutChanged();
    void aiPanelOnLeftChanged();
    void sidebarScaleChanged();
    void hasCompletedOnboardingChanged();

private:
    void reload(const QString &key);

    UserDefaults &m_store;
    EditorSettings m_editor;
    bool m_pdfPreviewGridLayout = false;
    bool m_aiPanelOnLeft = true;
    double m_sidebarScale = 1.0;
    bool m_hasCompletedOnboarding = false;
};
