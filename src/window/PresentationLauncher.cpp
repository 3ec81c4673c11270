#include "window/PresentationLauncher.h"

#include "presentation/PresentationActivity.h"
#include "platform/PaintedTransition.h"
#include "presentation/view/PresentationModeView.h"
#include "window/FocusModeController.h"
#include "window/SlotHost.h"
#include "window/WindowSlot.h"
#include "window/WindowState.h"

#include <QApplication>

PresentationLauncher::PresentationLauncher(WindowState &state, FocusModeController &focusMode, SlotHost &layer,
                                           std::function<Inputs()> readInputs, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_focusMode(focusMode)
    , m_layer(layer)
    , m_readInputs(std::move(readInputs))
    , m_factory([](const Inputs &inputs) { return new PresentationModeView(inputs); })
{
    m_layer.setAllowed(false);
    connect(&state, &WindowState::showPresentationModeChanged, this, &PresentationLauncher::refreshOverlay);
    // Nothing the window opens meanwhile covers the presentation.
    connect(&state, &WindowState::showSlashCommandPaletteChanged, this, [this] {
        if (m_overlayShown)
            m_layer.raise();
    });
}

PresentationLauncher::~PresentationLauncher()
{
    if (m_overlayShown)
        PresentationActivity::setPresentationActive(false);
}

void PresentationLauncher::startPresentation(PlayMode mode)
{
    m_playMode = mode;
    // The window as it looks before focus mode takes its chrome away.
    if (!m_state.showPresentationMode())
        m_before = captureWindow();
    if (!m_state.isFocusMode())
        m_focusMode.enterFocusMode();
    m_state.setShowPresentationMode(true);
    m_before = QPixmap();
}

void PresentationLauncher::exitPresentation()
{
    if (m_state.showPresentationMode())
        m_before = captureWindow();
    m_state.setShowPresentationMode(false);
    // Focus mode ends with the presentation, also when it was on before.
    if (m_state.isFocusMode())
        m_focusMode.exitFocusMode();
    m_before = QPixmap();
}

QPixmap PresentationLauncher::captureWindow() const
{
    QWidget *window = m_layer.window();
    return window && window->isVisible() ? PaintedTransition::capture(window) : QPixmap();
}

QWidget *PresentationLauncher::overlay() const
{
    return m_overlayShown ? m_layer.content() : nullptr;
}

void PresentationLauncher::refreshOverlay()
{
    const bool show = m_state.showPresentationMode();
    if (show == m_overlayShown)
        return;
    m_overlayShown = show;
    PresentationActivity::setPresentationActive(show);
    // The overlay comes and goes with a fade: the window as it looked fades
    // into the new state, which is in place at once. The picture lies over
    // the whole top-level window, tab bar included: focus mode hides and
    // shows that bar along with the presentation, which moves the document's
    // view and would take a picture inside it along (or, as the view's own
    // layers are raised anew, cover it).
    if (m_fade)
        m_fade->finish();
    QWidget *window = m_layer.window();
    const QPixmap before = m_before.isNull() ? captureWindow() : m_before;
    const auto fade = [this, window, before] {
        m_fade = PaintedTransition::fadeOut(window, window->rect(), before, fadeMs,
                                            QEasingCurve(QEasingCurve::InOutQuad));
    };
    if (show) {
        m_focusBefore = QApplication::focusWidget();
        Inputs inputs = m_readInputs();
        inputs.playMode = m_playMode;
        inputs.onExit = [this] { exitPresentation(); };
        QWidget *overlay = m_factory(inputs);
        m_layer.setContent(overlay, WindowSlotContext{});
        m_layer.setAllowed(true);
        m_layer.raise();
        overlay->setFocus();
        fade();
        return;
    }
    // The overlay may be the one asking to leave (its Exit button, Escape):
    // it goes once its own handler has returned.
    m_layer.setAllowed(false);
    if (QWidget *overlay = m_layer.content()) {
        overlay->hide();
        overlay->deleteLater();
    }
    if (m_focusBefore)
        m_focusBefore->setFocus();
    fade();
}
