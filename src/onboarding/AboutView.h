#pragma once

#include "onboarding/AboutEffects.h"
#include "onboarding/AboutMusicPlayer.h"

#include <QPixmap>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

class AboutCardEffect;
class QVariantAnimation;

// The About card: star field, raster bars, cube and grid behind the title,
// version, credits scroller, taglines, acknowledgements and links, scan lines
// over all of it, and music while it shows. The clock ticks only while the
// card is on screen and not minimised.
class AboutView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 560;
    static constexpr int cardHeight = 540;
    // Room around the card for its glow, on a window that shows what lies
    // behind it.
    static constexpr int glowMargin = 45;
    static constexpr qreal cornerRadius = 12;
    static QColor glowColour();
    // The glow around the card (AboutCardEffect::glowImage at its size), made
    // once and kept: the card draws it while it appears, its window after.
    const QPixmap &glow();
    using Clock = std::function<double()>;
    using UrlOpener = std::function<void(const QUrl &)>;

    // `clock` gives seconds since 2001-01-01 UTC (default: the wall clock).
    explicit AboutView(std::function<void()> onClose, AboutMusicPlayer::AudioFactory audio = {}, Clock clock = {},
                       QWidget *parent = nullptr);

    // True while the card grows and fades in (it draws its glow itself then).
    bool isAppearing() const { return m_effect != nullptr; }
    double animationTime() const { return m_animationTime; }
    void setAnimationTime(double time);
    // The sky behind the card (by default strewn from a fresh seed each time
    // the card is made).
    void setStars(QList<AboutStar> stars);
    const QTimer &clockTimer() const { return m_timer; }
    AboutMusicPlayer &musicPlayer() { return m_music; }
    // Opens the acknowledgement and link addresses (default: the desktop).
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // Stops the music, then asks the window to close.
    void close();

    // The whole card into `painter` at `time` (layers and content), for the
    // frame benchmark and screenshots.
    void paintFrame(QPainter &painter, double time);

    static QString versionLine();
    static QString creditsText();
    static QString makerLine();
    static QUrl websiteURL();
    static QUrl supportURL();
    static QUrl privacyURL();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildContent();
    void followWindowState();
    void tick();
    void paintLayers(QPainter &painter);
    bool roundedCorners() const;

    std::function<void()> m_onClose;
    AboutMusicPlayer m_music;
    Clock m_clock;
    UrlOpener m_openUrl;
    QTimer m_timer;
    double m_animationTime = 0;
    bool m_hasTicked = false;
    QList<AboutStar> m_stars;
    AboutAnimatedTitle m_title;
    QWidget *m_content = nullptr;
    QWidget *m_titleSlot = nullptr;
    QWidget *m_scrollerSlot = nullptr;
    QWidget *m_scanLines = nullptr;
    AboutCardEffect *m_effect = nullptr;
    QPixmap m_glow;
    QVariantAnimation *m_appear = nullptr;
    QPoint m_pressAt;
    bool m_pressed = false;
    QObject *m_watchedWindow = nullptr;
};
