#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// One result line of the quick switcher, painted for each row of its list:
// the note symbol, the note's name and, when the note is in a folder, the
// folder below it; the selected row is tinted and shows "↵", a hovered one is
// tinted lightly. Names and folders are drawn as plain text.
class QuickSwitcherRow : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit QuickSwitcherRow(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Heights of a row with and without its folder line.
    int rowHeight(bool withFolder) const { return withFolder ? m_heightWithFolder : m_heightWithoutFolder; }

    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 6;
    static constexpr int spacing = 8;
    static constexpr int symbolSize = 12;
    static constexpr int symbolFrameWidth = 16;

private:
    QFont m_nameFont;
    QFont m_selectedNameFont;
    QFont m_folderFont;
    QFont m_hintFont;
    int m_heightWithFolder = 0;
    int m_heightWithoutFolder = 0;
};
