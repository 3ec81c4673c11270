#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// A rounded box (radius 8) in a fill colour with a thin outline, the frame of
// every settings card.
class SettingsBox : public QWidget
{
    Q_OBJECT

public:
    SettingsBox(const QColor &fill, const QColor &outline, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_outline;
};

// A titled card of a settings page: a small header (symbol and title) above a
// rounded box holding the section's content.
class SettingsSection : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of `content`.
    SettingsSection(const QString &title, const QString &icon, const QColor &iconColor, QWidget *content,
                    QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

private:
    QWidget *m_content;
};

// One line of settings: a symbol, a title with a subtitle below it, and a
// control at the trailing end. At least 48 high, its items centred vertically.
class SettingsRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumRowHeight = 48;

    // Takes ownership of `accessory` (may be null).
    SettingsRow(const QString &icon, const QString &title, const QString &subtitle, QWidget *accessory,
                QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;
    QWidget *accessory() const { return m_accessory; }

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QWidget *m_accessory;
};

// The plain-text label every settings page uses: verbatim, never rich text;
// `size` in device-independent pixels.
QLabel *settingsLabel(const QString &text, qreal size, QFont::Weight weight, const QColor &colour,
                      QWidget *parent = nullptr);

// A symbol drawn as a label, `size` pixels square.
QLabel *settingsSymbol(const QString &symbol, int size, const QColor &colour, QWidget *parent = nullptr);

// A thin horizontal rule between rows.
QWidget *settingsDivider(QWidget *parent = nullptr);

class QCheckBox;

// A settings switch: a check box drawn by SEToggleStyle, with no label of its
// own; the accessible name says what it switches.
QCheckBox *settingsSwitch(const QString &accessibleName, QWidget *parent = nullptr);
