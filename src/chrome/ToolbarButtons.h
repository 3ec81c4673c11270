#pragma once

#include "style/PaneToolbarButton.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QSequentialAnimationGroup;
class QVariantAnimation;

// The window toolbar's icon button: a symbol coloured by the toolbar's one
// rule (active, hovered, idle), a tooltip, and an action run on click. It is
// the pane-bar button without the pane bar's frame fill: the toolbar's buttons
// show their state by colour alone. The label buttons (Vault, AI, Focus, Help,
// New Tab) are this button too.
class ToolbarButton : public PaneToolbarButton
{
    Q_OBJECT

public:
    ToolbarButton(const QString &symbol, const QString &help, std::function<void()> action,
                  QWidget *parent = nullptr);

    void setHelp(const QString &help);
    // What the button switches on and off, named for a menu entry checked
    // while it is on; no name for other buttons.
    void setFeature(const QString &name, bool on)
    {
        m_featureName = name;
        m_featureOn = on;
    }
    const QString &featureName() const { return m_featureName; }
    bool isFeatureOn() const { return m_featureOn; }
    // The AI button paints its active symbol with the style gradient.
    void setGradientWhenActive(bool gradient);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_gradientWhenActive = false;
    QString m_featureName;
    bool m_featureOn = false;
};

namespace ToolbarButtons {

// The label buttons of the toolbar, each with its symbol and tooltip.
ToolbarButton *vault(std::function<void()> onToggle, QWidget *parent = nullptr);
ToolbarButton *ai(std::function<void()> onToggle, QWidget *parent = nullptr);
ToolbarButton *focusMode(std::function<void()> onToggle, QWidget *parent = nullptr);
// Only ever opens the keyboard-shortcuts sheet.
ToolbarButton *help(std::function<void()> showKeyboardShortcuts, QWidget *parent = nullptr);
ToolbarButton *newTab(std::function<void()> onNewTab, QWidget *parent = nullptr);

} // namespace ToolbarButtons

// "Export": a small spinner instead of the symbol while an export runs, and
// disabled meanwhile.
class ExportButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ExportButton(std::function<void()> onExport, QWidget *parent = nullptr);

    bool isExporting() const { return m_isExporting; }
    void setExporting(bool exporting);
    // What the running export is doing; the tooltip shows it while the
    // spinner turns.
    void setProgressMessage(const QString &message);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshToolTip();

    std::function<void()> m_onExport;
    QVariantAnimation *m_spin;
    bool m_isExporting = false;
    QString m_help;
    QString m_progressMessage;
};

// Asks for access to the document's folder. While attention is needed the
// symbol is orange and swells between 1.0 and 1.1 every 0.6 s.
class FolderAccessButton : public QAbstractButton
{
    Q_OBJECT

public:
    FolderAccessButton(bool needsAttention, std::function<void()> onRequestFolderAccess, QWidget *parent = nullptr);

    bool needsAttention() const { return m_needsAttention; }
    void setNeedsAttention(bool needsAttention);
    bool isPulsing() const { return m_isPulsing; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setPulsing(bool pulsing);

    std::function<void()> m_onRequestFolderAccess;
    QSequentialAnimationGroup *m_pulse;
    qreal m_scale = 1.0;
    bool m_needsAttention = false;
    bool m_isPulsing = false;
    bool m_wasShown = false;
};

// The thin line between groups of the toolbar.
class ToolbarDivider : public QWidget
{
    Q_OBJECT

public:
    explicit ToolbarDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
