#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QScrollArea>

class PDFPageThumbnailView;

// The preview's pages in a vertical scroll area: two columns of compact cards
// (grid) or one column of regular cards. Only the rows near the visible part
// have card widgets; they are made as rows scroll in and dropped as they
// leave, so hundreds of pages scroll like a few. A click on a card reports
// its zero-based index.
class ExportPageList : public QScrollArea
{
    Q_OBJECT

public:
    explicit ExportPageList(QWidget *parent = nullptr);

    // The page images (page 1 first) and, after them, `loadingCount` cards of
    // pages still being made.
    void setPages(const QList<QImage> &pages, int loadingCount = 0);
    void setGridLayout(bool grid);
    void setLandscape(bool landscape);

    bool isGridLayout() const { return m_grid; }
    int itemCount() const { return int(m_pages.size()) + m_loadingCount; }
    // The cards that exist now, by index.
    QList<PDFPageThumbnailView *> cards() const { return m_cards.values(); }
    // Where item `index` sits in the list's content.
    QRect itemRect(int index) const;

Q_SIGNALS:
    void pageClicked(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int columns() const { return m_grid ? 2 : 1; }
    int padding() const { return m_grid ? 8 : 16; }
    int rowSpacing() const { return m_grid ? 12 : 16; }
    int rowHeight() const;
    int contentHeight() const;
    void rebuild();
    void fillVisible();

    QWidget *m_content;
    QList<QImage> m_pages;
    int m_loadingCount = 0;
    bool m_grid = false;
    bool m_landscape = false;
    QMap<int, PDFPageThumbnailView *> m_cards;
};
