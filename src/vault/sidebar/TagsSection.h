#pragma once

#include "vault/sidebar/SidebarSection.h"

#include <QAbstractButton>
#include <optional>

class FlowLayout;
class VaultManager;

// One tag as a small pill: "#tag" and the number of files carrying it.
class TagPill : public QAbstractButton
{
    Q_OBJECT

public:
    struct Colors
    {
        QColor text, fill, border;
        bool operator==(const Colors &) const = default;
    };
    // The pill's colours by the colouring setting, its state and hover.
    static Colors colors(const QString &tag, bool coloredByHash, bool isActive, bool isHovered);

    TagPill(const QString &tag, int count, QWidget *parent = nullptr);

    QString tag() const { return m_tag; }
    int count() const { return m_count; }
    void setCount(int count);
    void setActive(bool active);
    void setColoredByHash(bool colored);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_tag;
    int m_count;
    bool m_active = false;
    bool m_colored = false;
    bool m_hovered = false;
};

// "Tags": every tag of the vault as a pill; a click makes it the sidebar's
// tag filter, a click on the active one clears the filter.
class TagsSection : public SidebarSection
{
    Q_OBJECT

public:
    static inline const QString expandedKey = QStringLiteral("vaultTagsExpanded");
    static inline const QString coloredByHashKey = QStringLiteral("tagsColoredByHash");

    explicit TagsSection(VaultManager &manager, QWidget *parent = nullptr);

    void setActiveTag(const std::optional<QString> &tag);
    QList<TagPill *> pills() const { return m_pills; }

Q_SIGNALS:
    // The filter the user chose: a tag, or none to clear it.
    void activeTagChosen(const std::optional<QString> &tag);

private:
    void rebuild();
    void applyColoring();

    VaultManager &m_manager;
    FlowLayout *m_flow;
    QList<TagPill *> m_pills;
    QStringList m_tags;
    QList<int> m_counts;
    std::optional<QString> m_activeTag;
};
