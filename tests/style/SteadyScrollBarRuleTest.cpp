#include "style/SteadyScrollBarRule.h"

#include "ComingToRest.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A PDF of one Letter page, as a short note prints.
QByteArray onePage()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("First para."));
    painter.end();
    return bytes;
}

// A scrolling view as any part of the program may make later: it fits what it
// shows to its width, here a picture of 4:3 (`fitted`), or shows content of
// one height at every width, and tells its vertical bar how far it scrolls.
class PictureView : public QAbstractScrollArea
{
public:
    explicit PictureView(bool fitted)
        : m_fitted(fitted)
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Drawing plays no part in the layout.
        viewport()->setUpdatesEnabled(false);
    }

protected:
    // For the viewport's size, as the view's own size never changes while
    // its bar comes and goes.
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        const int pictureHeight = m_fitted ? viewport()->width() * 3 / 4 : 450;
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, qMax(0, pictureHeight - viewport()->height()));
    }

private:
    bool m_fitted;
};

// Sizes `window` to every second width of 700 … 300 at three heights and asks
// after each step that it comes to rest.
void sweep(QWidget &window)
{
    ComingToRest rest;
    for (int height : {400, 550, 700}) {
        for (int width = 700; width >= 300; width -= 2) {
            window.resize(width, height);
            const QString runaway = rest.settle();
            ASSERT_TRUE(runaway.isEmpty()) << "at " << width << " × " << height << ": " << runaway.toStdString();
        }
    }
}

} // namespace

// A view of PDF pages made after the rule, in a window of its own, with the
// policy and zoom any code would give it: it keeps its vertical scroll bar,
// and its window comes to rest at every size, also where the page fitted to
// the view's width is as tall as the view.
TEST(SteadyScrollBarRule, AViewOfPDFPagesMadeLaterKeepsItsBarAndComesToRestAtEverySize)
{
    QObject application;
    new SteadyScrollBarRule(&application);
    QByteArray bytes = onePage();
    QBuffer source(&bytes);
    source.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&source);
    ASSERT_EQ(document.pageCount(), 1);

    QWidget window;
    auto *view = new QPdfView(&window);
    (new QVBoxLayout(&window))->addWidget(view);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    view->setDocument(&document);
    // Drawing the page at every size plays no part in the layout.
    view->viewport()->setUpdatesEnabled(false);
    window.resize(600, 600);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    ASSERT_NO_FATAL_FAILURE(sweep(window));
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << "the page is as wide as the view, no wider";
}

// Any scrolling view made after the rule, of a kind the rule knows nothing
// of, that fits a picture to its width: its window comes to rest at every
// size, also where the picture's height is near the view's. A view whose
// bar comes and goes only as its window is sized keeps the bar as needed.
TEST(SteadyScrollBarRule, AnyViewMadeLaterComesToRestAtEverySizeAndKeepsABarAsNeededThatFollowsItsWindow)
{
    QObject application;
    new SteadyScrollBarRule(&application);
    for (bool fitted : {true, false}) {
        SCOPED_TRACE(fitted ? "a picture fitted to the width" : "content of one height");
        QWidget window;
        auto *view = new PictureView(fitted);
        (new QVBoxLayout(&window))->addWidget(view);
        window.resize(700, 400);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));

        ASSERT_NO_FATAL_FAILURE(sweep(window));
        if (!fitted) {
            EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
            EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << "the content is shorter than the view";
        }
    }
}
