#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

// The floating capsule of focus mode, top right: show or hide the preview,
// leave focus mode. Invisible until the pointer comes near; the window decides
// when the controls show (see FocusControlsReveal) and places the overlay.
class FocusModeOverlay : public QWidget
{
    Q_OBJECT

public:
    FocusModeOverlay(std::function<void()> onExit, std::function<void()> onTogglePreview, QWidget *parent = nullptr);

    // The preview button's symbol and tooltip for a preview state.
    static QString previewSymbol(bool isPreviewVisible);
    static QString previewTooltip(bool isPreviewVisible);
    static QString exitTooltip();

    void setShowControls(bool show);
    bool showControls() const { return m_showControls; }
    void setPreviewVisible(bool visible);
    bool isPreviewVisible() const { return m_isPreviewVisible; }

    QAbstractButton *previewButton() const { return m_preview; }
    QAbstractButton *exitButton() const { return m_exit; }
    qreal opacity() const;

Q_SIGNALS:
    // The pointer came into the overlay's area (its 8-pixel margin included).
    void pointerEntered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    QAbstractButton *m_preview;
    QAbstractButton *m_exit;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fade;
    bool m_showControls = false;
    bool m_isPreviewVisible = true;
};
