#pragma once

#include "platform/LiveObjects.h"
#include "presentation/PresentationInputs.h"

#include <QPointer>
#include <QWidget>

class KeyCaptureView;
class PresentationControlBar;
class PresentationHelpOverlay;
class PresentationState;
class PresentationWebView;
class QLabel;
class QVariantAnimation;

// The full-window overlay that plays the document as slides or flash cards:
// black, the slide page with its fade, the reveal hint or the rating buttons
// of a card, the empty state, the progress bar along the top, the controls
// (dimmed when idle) and the help card. Everything it shows it reads from its
// PresentationState; keys, clicks and pointer movement go to that state's
// operations.
class PresentationModeView : public QWidget
{
    Q_OBJECT

public:
    explicit PresentationModeView(PresentationInputs inputs, QWidget *parent = nullptr);
    ~PresentationModeView() override;

    PresentationState *state() const { return m_state; }
    PresentationWebView *webView() const { return m_webView; }
    KeyCaptureView *captureView() const { return m_capture; }
    PresentationControlBar *controlBar() const { return m_controlBar; }
    // Why the last rating was not saved, shown over the card while it holds.
    QLabel *saveNotice() const { return m_saveNotice; }
    // The help card while it shows, else null.
    PresentationHelpOverlay *helpOverlay() const;
    // The black cover's strength over the page, 0 (page shown) to 1.
    double coverOpacity() const { return m_coverOpacity; }
    // The controls layer's opacity: 1 at full strength, 0.3 dimmed.
    double controlsOpacity() const { return m_controlsOpacity; }
    // The widgets drawn at the controls layer's opacity.
    void addControlsWidget(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildCardLayers();
    void buildEmptyState();
    void buildSaveNotice();
    void connectState();
    void refreshLayers();
    void refreshHelp();
    void placeLayers();
    void loadShownItem();
    void animateCover(double to, int durationMs);
    void animateControls(double to);
    bool filterPageInput(QEvent *event);

    PresentationState *m_state;
    PresentationWebView *m_webView;
    QWidget *m_cover;
    QLabel *m_revealHint = nullptr;
    QWidget *m_ratingButtons = nullptr;
    QWidget *m_emptyState = nullptr;
    QLabel *m_saveNotice = nullptr;
    QWidget *m_progressBar;
    PresentationControlBar *m_controlBar = nullptr;
    QPointer<PresentationHelpOverlay> m_help;
    KeyCaptureView *m_capture;
    LiveList<QWidget> m_controlsWidgets;
    QVariantAnimation *m_coverAnimation;
    QVariantAnimation *m_controlsAnimation;
    double m_coverOpacity = 0.0;
    double m_controlsOpacity = 1.0;
    bool m_appeared = false;
    QPointF m_pagePressAt;
    bool m_pagePressed = false;
};
