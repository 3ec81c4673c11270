#pragma once

#include <QObject>
#include <QString>

class UserDefaults;

// The General page's settings, read from and written to the user's store at
// once; document windows bind the same keys with the same defaults, so a change
// here reaches them. Nothing is written until a setter runs.
class GeneralSettingsModel : public QObject
{
    Q_OBJECT

public:
    static constexpr double defaultFontSize = 14;
    static constexpr double smallestSteppedSize = 10;
    static constexpr double largestSteppedSize = 32;

    explicit GeneralSettingsModel(UserDefaults &defaults, QObject *parent = nullptr);

    bool showLineNumbers() const;
    // The stored size; a value that is no finite number reads as 14.
    double editorFontSize() const;
    QString editorFontFamily() const;
    QString editorThemeRawValue() const;
    bool scrollSyncEnabled() const;
    bool scrollPastEnd() const;
    int defaultViewMode() const;
    bool spellCheckEnabled() const;
    bool collapseHexColors() const;
    bool showWelcomeOnLaunch() const;

    void setShowLineNumbers(bool on);
    void setEditorFontSize(double size);
    void setEditorFontFamily(const QString &family);
    void setEditorThemeRawValue(const QString &raw);
    void setScrollSyncEnabled(bool on);
    void setScrollPastEnd(bool on);
    void setDefaultViewMode(int mode);
    void setSpellCheckEnabled(bool on);
    void setCollapseHexColors(bool on);
    void setShowWelcomeOnLaunch(bool on);

    // One point up or down, only strictly inside 10 … 32; the stored value is
    // stepped as it is, never rounded or clamped.
    void increaseFontSize();
    void decreaseFontSize();

    // The size as a whole number (cut toward zero), in the locale's digits.
    QString fontSizeNumber() const;
    // "14 pt"
    QString fontSizeSubtitle() const;
    // The family, or "System Mono" for the system's monospaced font.
    QString editorFontSubtitle() const;
    // The editor theme's display name, or "System" when the text names none.
    QString colorThemeSubtitle() const;

    // Every key the page shows, for observers.
    static const QStringList &keys();

Q_SIGNALS:
    // A key of the page changed, here or anywhere else.
    void changed(const QString &key);

private:
    UserDefaults &m_defaults;
};
