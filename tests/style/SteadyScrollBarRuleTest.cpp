#include "style/SteadyScrollBarRule.h"

#include "ComingToRest.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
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

    ComingToRest rest;
    for (int height : {400, 550, 700}) {
        for (int width = 700; width >= 300; width -= 2) {
            window.resize(width, height);
            const QString runaway = rest.settle();
            ASSERT_TRUE(runaway.isEmpty()) << "at " << width << " × " << height << ": " << runaway.toStdString();
        }
    }
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << "the page is as wide as the view, no wider";
}
