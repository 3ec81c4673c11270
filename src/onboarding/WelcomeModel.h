#pragma once

#include <QString>
#include <QStringList>

class UserDefaults;

// What the welcome sheet shows and stores, without its widgets: the variant,
// the What's New section and the sheet's height, the footer, and the recent
// documents.
class WelcomeModel
{
public:
    enum class Button { userGuide, takeTheTour, getStarted, newDocument, continueButton };
    struct FooterButton
    {
        Button button;
        QString title;
        bool isDefault = false;
        bool operator==(const FooterButton &) const = default;
    };
    struct RecentRow
    {
        QString path;
        QString name;   // the file name without its last extension
        QString folder; // the folder holding it
        bool operator==(const RecentRow &) const = default;
    };

    inline static const QString whatsNewSeenKey = QStringLiteral("whatsNewSeenVersion");
    inline static const QString hasCompletedOnboardingKey = QStringLiteral("hasCompletedOnboarding");
    inline static const QString autoOpenedGuideKey = QStringLiteral("hasAutoOpenedGuideOnFirstLaunch");
    inline static const QString tourCompletionKey = QStringLiteral("tallowPress.hasCompletedTour");
    static constexpr int sheetWidth = 460;
    static constexpr int recentLimit = 8;

    // Reads the store once, as the sheet comes on screen.
    WelcomeModel(UserDefaults &defaults, bool forceWhatsNew, const QStringList &recentPaths);

    // "1.4.1" → "1.4"; the application's version cut so.
    static QString currentMajorMinorVersion();

    bool isFirstLaunch() const { return m_isFirstLaunch; }
    bool hasSeenCurrentWhatsNew() const;
    bool showsWhatsNew() const;
    int sheetHeight() const;
    // The section's close button: stores the version and hides the section.
    void markWhatsNewSeen();
    // What every footer button but "User Guide" does first.
    void storeVersion();
    // The guide opens once by itself on a first launch; true when it may now.
    bool takeAutoOpenGuide();
    void noteGuideOpened();

    QList<FooterButton> footerButtons() const;
    QList<RecentRow> recentRows() const;

private:
    UserDefaults &m_defaults;
    bool m_forceWhatsNew;
    bool m_isFirstLaunch;
    bool m_whatsNewVisible = true;
    QStringList m_recentPaths;
};
