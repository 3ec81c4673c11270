#pragma once

#include "settings/CustomThemeEditor.h"
#include "settings/SettingsContainers.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QVBoxLayout;
class ThemePreviewCard;
class ThemeSelectionCard;
class ThemeSettingsModel;
class UserDefaults;

// The row that colours tag pills by a hue taken from the tag's name.
class TagColorToggle : public SettingsRow
{
    Q_OBJECT

public:
    inline static const QString key = QStringLiteral("tagsColoredByHash");

    explicit TagColorToggle(UserDefaults &defaults, QWidget *parent = nullptr);
};

// The Themes tab: the theme grid with its new-theme card, the editor while a
// theme is edited, a sample of the theme in use and the tag colouring switch.
class ThemeSettingsView : public QWidget
{
    Q_OBJECT

public:
    ThemeSettingsView(ThemeSettingsModel &model, UserDefaults &defaults, QWidget *parent = nullptr);

    // For tests.
    QList<ThemeSelectionCard *> cards() const;
    QWidget *newThemeCard() const { return m_newThemeCard; }
    CustomThemeEditor *editor() const { return m_editor; }
    ThemePreviewCard *livePreview() const { return m_livePreview; }
    // The context menu a card offers, built as it would show.
    QStringList contextMenuTitles(const ThemeSelectionCard *card) const;

private:
    void rebuildGrid();
    void showEditor();
    void showLivePreview();
    void showCardMenu(ThemeSelectionCard *card, const QPoint &position);

    ThemeSettingsModel &m_model;
    QGridLayout *m_grid = nullptr;
    QWidget *m_newThemeCard = nullptr;
    QWidget *m_editorHolder = nullptr;
    QVBoxLayout *m_editorSlot = nullptr;
    QPointer<CustomThemeEditor> m_editor;
    QVBoxLayout *m_previewSlot = nullptr;
    ThemePreviewCard *m_livePreview = nullptr;
};
