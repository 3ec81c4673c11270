#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

class Spinner;
class PDFPreviewViewModel;
class QLabel;
class QToolButton;

// One page of the preview shown large over the dimmed dialog: first its
// thumbnail, blurred under a spinner, then the sharp rendering the model makes
// for it. "Page i of n" with previous and next below; a click on the backdrop
// or Escape closes it (only it: the dialog stays open).
//
// Holds the zoomed page, its sharp image and whether that is being made. A
// rendering is taken only while its page is still the one shown, so a slow
// answer for a page the user has left never lands on another.
class PageZoomOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit PageZoomOverlay(PDFPreviewViewModel &model, QWidget *parent = nullptr);

    // The largest size of the page image: 600 × 450 landscape, 450 × 600 portrait.
    static QSize cardLimits(bool isLandscape);

    void open(int pageIndex);
    void close();
    void showPrevious();
    void showNext();

    const std::optional<int> &selectedPageIndex() const { return m_selected; }
    const std::optional<QImage> &highResThumbnail() const { return m_highRes; }
    bool isLoadingHighRes() const { return m_loading; }
    // The rectangle the page image takes, in the overlay.
    QRect cardRect() const;

    QLabel *pageLabel() const { return m_pageLabel; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int pageCount() const;
    void select(int index);
    void loadHighRes();
    void refresh();
    void placeChildren();
    QImage shownImage() const;

    PDFPreviewViewModel &m_model;
    std::optional<int> m_selected;
    std::optional<QImage> m_highRes;
    bool m_loading = false;
    // The page whose rendering was last asked for while shown.
    std::optional<int> m_requested;
    QImage m_blurred;
    qint64 m_blurredKey = 0;

    Spinner *m_spinner;
    QWidget *m_controls;
    QLabel *m_pageLabel;
    QToolButton *m_previous;
    QToolButton *m_next;
    QLabel *m_hint;
};
