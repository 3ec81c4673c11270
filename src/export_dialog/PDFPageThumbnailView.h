#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

class Spinner;

// One page of the export preview: a white card with a soft shadow and a thin
// border, the page image fitted whole inside it, and the page number below.
// A page still being made shows a spinner and "Loading..." instead; a page
// without an image shows a document symbol and "Page n". Clicks and the
// pointer are the page list's business.
class PDFPageThumbnailView : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        int pageNumber = 1;
        bool isLoading = false;
        bool isLandscape = false;
        bool compact = false;
        qreal cornerRadius = 4;
        qreal shadowRadius = 3;
    };

    PDFPageThumbnailView(const QImage &image, const Options &options, QWidget *parent = nullptr);

    // The card's frame: regular 120 × 156, compact 80 × 100, turned for landscape.
    static QSize cardSize(bool isLandscape, bool compact);
    // The whole view: the card, 6 between, the number's line.
    static QSize viewSize(bool isLandscape, bool compact);

    const Options &options() const { return m_options; }
    QRect cardRect() const;
    QSize sizeHint() const override { return viewSize(m_options.isLandscape, m_options.compact); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    Options m_options;
    Spinner *m_spinner = nullptr;
};

// The card of a page that is still being made.
class LoadingThumbnailView : public PDFPageThumbnailView
{
    Q_OBJECT

public:
    LoadingThumbnailView(int pageNumber, bool isLandscape, bool compact, QWidget *parent = nullptr);
};
