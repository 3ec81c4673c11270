#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

class QVBoxLayout;
class UserDefaults;

// The header of a collapsible sidebar section: chevron, symbol, title and
// count on a tinted row; the whole row takes the click.
class SidebarSectionHeader : public QAbstractButton
{
    Q_OBJECT

public:
    SidebarSectionHeader(const QString &symbol, const QColor &symbolColor, const QString &title,
                         QWidget *parent = nullptr);

    void setExpanded(bool expanded);
    void setCount(qsizetype count);
    qsizetype count() const { return m_count; }
    // A header without a count (the graph's).
    void setCountVisible(bool visible);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QColor m_symbolColor;
    QString m_title;
    qsizetype m_count = 0;
    bool m_countVisible = true;
    bool m_expanded = false;
};

// A collapsible section of the sidebar (recents, tags, backlinks): a thin
// separator, the header, and the body while expanded. Its expansion is read
// once from its settings key and written back on every change. The sidebar
// gives the body its height; a body taller than that scrolls.
class SidebarSection : public QWidget
{
    Q_OBJECT

public:
    // What a section starts with: a stored Bool (the settings file keeps it
    // as the text "true" or "false") gives its value; anything else, the
    // section's default (collapsed unless said otherwise).
    static bool storedExpansion(const UserDefaults &defaults, const QString &key, bool expandedByDefault = false);

    SidebarSection(const QString &symbol, const QColor &symbolColor, const QString &title, const QString &key,
                   QWidget *parent = nullptr, bool expandedByDefault = false);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    SidebarSectionHeader *header() const { return m_header; }
    // The body's layout: the section's rows go here.
    QVBoxLayout *body() const { return m_bodyLayout; }
    QWidget *bodyWidget() const { return m_body; }

    // The separator and the header.
    int chromeHeight() const;
    // The body's whole height at the section's width, and the least the
    // sidebar may give it.
    virtual int naturalBodyHeight() const;
    virtual int minimumBodyHeight() const;
    void setBodyHeight(int height);
    int bodyHeight() const;

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    QString m_key;
    bool m_expanded;
    SidebarSectionHeader *m_header;
    class SectionBodyArea *m_scroll;
    QWidget *m_body;
    QVBoxLayout *m_bodyLayout;
};
