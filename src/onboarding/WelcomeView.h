#pragma once

#include "onboarding/WelcomeModel.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class PaintedTransition;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

// The welcome sheet over a document window: first-launch (features, User
// Guide, Take the Tour, Get Started) or returning (recent documents, New
// Document, Take the Tour, Continue), with What's New on top while it is due.
class WelcomeView : public QWidget
{
    Q_OBJECT

public:
    // What the sheet asks of the program; the delayed ones (the tour 0.5 s
    // and the guide 0.55 s after a click) run on `context`, which outlives the
    // sheet.
    struct Actions
    {
        std::function<void(const QString &path)> openRecentDocument;
        std::function<void()> newDocument;
        std::function<void()> openUserGuide;
        // At the click after which the guide opens by itself: what the user
        // types until it opens belongs to it.
        std::function<void()> userGuideComing;
        std::function<void(bool firstLaunch)> startTour;
        std::function<void()> onGetStarted;
        QObject *context = nullptr;
    };
    static constexpr int tourDelayMs = 500;
    static constexpr int guideDelayMs = 550;
    // What's New leaving (or coming) resizes the sheet and fades its content.
    static constexpr int whatsNewTransitionMs = 200;

    WelcomeView(UserDefaults &defaults, bool forceWhatsNew, const QStringList &recentPaths, Actions actions,
                QWidget *parent = nullptr);

    const WelcomeModel &model() const { return m_model; }
    QSize sizeHint() const override;
    // For tests: the footer's button for a role, the What's New close button.
    QWidget *footerButton(WelcomeModel::Button button) const;
    QWidget *whatsNewCloseButton() const { return m_whatsNewClose; }
    QWidget *whatsNewSection() const { return m_whatsNew; }
    int recentRowCount() const { return m_recentRows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildWhatsNew();
    QWidget *buildFeatures();
    QWidget *buildRecents();
    void press(WelcomeModel::Button button);
    void dismiss();
    void resizeToModel();
    void setShownHeight(int height);
    void refreshWhatsNew();

    WelcomeModel m_model;
    Actions m_actions;
    QWidget *m_whatsNew = nullptr;
    QWidget *m_whatsNewClose = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVariantAnimation *m_heightAnimation = nullptr;
    QPointer<PaintedTransition> m_contentFade;
    int m_shownHeight = 0;
    QHash<int, QWidget *> m_footer;
    int m_recentRows = 0;
};
