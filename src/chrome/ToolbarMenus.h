#pragma once

#include "document/DocumentTheme.h"

#include <QToolButton>

#include <functional>

class QMenu;

// The preview-theme menu: built-in themes, the user's themes, "Custom
// Theme...". The list is read again every time the menu opens.
class ThemePicker : public QToolButton
{
    Q_OBJECT

public:
    ThemePicker(const DocumentTheme &selectedTheme, std::function<void(const DocumentTheme &)> chooseTheme,
                std::function<void()> openSettings, QWidget *parent = nullptr);

    void setSelectedTheme(const DocumentTheme &theme);
    const DocumentTheme &selectedTheme() const { return m_selectedTheme; }

    // Fills the menu as it is about to show (public for tests).
    void rebuildMenu();

    static inline const QString settingsTabKey = QStringLiteral("settingsSelectedTab");

private:
    DocumentTheme m_selectedTheme;
    std::function<void(const DocumentTheme &)> m_setSelectedTheme;
    std::function<void()> m_openSettings;
    QMenu *m_menu;
};

// The editor's font family: the five presets, then every installed family, as
// an icon button with a menu.
class EditorFontPicker : public QToolButton
{
    Q_OBJECT

public:
    EditorFontPicker(const QString &selection, std::function<void(const QString &)> choose,
                     QWidget *parent = nullptr);

    void setSelection(const QString &selection);
    QString selection() const { return m_selection; }

    void rebuildMenu();

private:
    QString m_selection;
    std::function<void(const QString &)> m_setSelection;
    QMenu *m_menu;
};

// The "+" menu that inserts any Markdown snippet: it only posts the insert
// notification with the item; the key document window does the inserting.
class MarkdownInsertMenu : public QToolButton
{
    Q_OBJECT

public:
    explicit MarkdownInsertMenu(QWidget *parent = nullptr);

    bool isHovered() const { return underMouse(); }
    // Puts the entries in the menu (done as it first opens).
    void fillMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
};
