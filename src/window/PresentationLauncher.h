#pragma once

#include "presentation/PresentationInputs.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class FocusModeController;
class PaintedTransition;
class QWidget;
class SlotHost;
class WindowState;

// Presentation mode of one document window: starting it (the play mode,
// focus mode when it is off, the overlay), the overlay above everything in
// the window while it lasts, and leaving it (the overlay goes, focus mode
// ends). The overlay is given what a presentation needs of the window.
class PresentationLauncher : public QObject
{
    Q_OBJECT

public:
    // What the overlay is built from, read when it appears.
    using Inputs = PresentationInputs;
    // Makes the overlay widget for the inputs.
    using OverlayFactory = std::function<QWidget *(const Inputs &)>;

    // `readInputs` gives the window's text, vault and file when the overlay
    // appears; `formatWithAI` asks the window's chat to restructure the
    // document into slides.
    PresentationLauncher(WindowState &state, FocusModeController &focusMode, SlotHost &layer,
                         std::function<Inputs()> readInputs, QObject *parent = nullptr);
    ~PresentationLauncher() override;

    void startPresentation(PlayMode mode);
    void exitPresentation();

    static constexpr int fadeMs = 200;

    PlayMode presentationPlayMode() const { return m_playMode; }
    QWidget *overlay() const;
    // The presentation view by default; replaceable (tests).
    void setOverlayFactory(OverlayFactory factory) { m_factory = std::move(factory); }

private:
    void refreshOverlay();
    // What the top-level window shows now; none while it is hidden.
    QPixmap captureWindow() const;

    WindowState &m_state;
    FocusModeController &m_focusMode;
    SlotHost &m_layer;
    std::function<Inputs()> m_readInputs;
    OverlayFactory m_factory;
    PlayMode m_playMode = PlayMode::slides;
    bool m_overlayShown = false;
    QPointer<QWidget> m_focusBefore;
    QPointer<PaintedTransition> m_fade;
    // The window as it looked before a start or an exit began changing it.
    QPixmap m_before;
};
