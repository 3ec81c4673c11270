#pragma once

#include "onboarding/SpotlightGeometry.h"

#include <QPointer>
#include <QWidget>

class OnboardingManager;
class PaintedTransition;
class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;

// The tour's card: icon, title, progress, text, key chip, and Skip, Back and
// Next (or Done).
class TourCard : public QWidget
{
    Q_OBJECT

public:
    TourCard(OnboardingManager &manager, const OnboardingStep &step, QWidget *parent = nullptr);

    QPushButton *nextButton() const { return m_next; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *skipButton() const { return m_skip; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_next = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_skip = nullptr;
};

// The tour over one window: the whole window dimmed but for a rounded hole
// around the current step's control, and the card beside it. It lies over the
// window's whole client area, menu bar and sheets included, follows the
// window's size, and takes every click outside the card.
class TourPanel : public QWidget
{
    Q_OBJECT

public:
    // The tour fades in and out over 0.25 s and from step to step over 0.2 s.
    static constexpr int fadeMs = 250;
    static constexpr int stepMs = 200;

    TourPanel(OnboardingManager &manager, QWidget *window);

    // The hole in this panel's coordinates, when the step has one here.
    std::optional<QRectF> cutout() const;
    TourCard *card() const { return m_card; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuildCard();
    void placeCard();

    OnboardingManager &m_manager;
    QPointer<QWidget> m_window;
    QPointer<TourCard> m_card;
    SpotlightGeometry::Metrics m_metrics;
    QPointer<PaintedTransition> m_stepFade;
};
