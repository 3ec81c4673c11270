#pragma once

#include "onboarding/AboutMusicPlayer.h"

#include <QWidget>

#include <functional>

class AboutView;

// The About window: frameless, translucent, above other windows, centred,
// the card's size plus, on a translucent window, room for the card's glow.
// Its only content is the animated card, which closes it; the card draws
// rounded corners and its glow only on a translucent window.
class AboutWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 560;
    static constexpr int height = 540;

    explicit AboutWindow(std::function<void()> onClose, QWidget *parent = nullptr);

    AboutView *card() const { return m_card; }
    // Stops the music, runs onClose and closes the window (the card's close).
    void closeAbout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onClose;
    AboutView *m_card = nullptr;
};
