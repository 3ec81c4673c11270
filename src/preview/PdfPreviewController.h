#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class PdfGridLoader;
class PreviewPaneCoordinator;
struct OpenedPdf;
class QPdfView;
class QWidget;

// The preview pane's PDF mode: shows the PDF an export would produce, either
// directly in a PDF view or as a grid of page images in the web view. Main
// thread; the grid is rendered on a worker.
class PdfPreviewController : public QObject
{
    Q_OBJECT

public:
    // `webView` and the PDF view `makePdfView` makes sit in the same place of
    // the pane; one of them is shown at a time. The PDF view (which starts a
    // thread of its own) is made when a PDF is first shown in it: most
    // windows, and the tabs not shown, never show one.
    PdfPreviewController(PreviewPaneCoordinator *coordinator, QWidget *webView,
                         std::function<QPdfView *()> makePdfView, QObject *parent = nullptr);
    ~PdfPreviewController() override;

    // The PDF part of the pane's update decision: true while PDF mode takes
    // the update (the page is then not applied). Leaving PDF mode shows the
    // web view again and gives false. The same bytes with the same layout do
    // nothing; new bytes or a changed layout load again.
    bool update(bool showPDFPreview, const QByteArray &pdfData, bool gridLayout);

    // Shows `bytes` in the current layout; the grid comes asynchronously.
    void loadPDF(const QByteArray &bytes);

    // The preview's magnification, 1.0 for the pages fitted to the view's
    // width: the PDF view shows its pages that many times as wide, the
    // middle of the view staying on the same place of the pages. (The grid
    // is a page of the web view, which the coordinator magnifies.)
    void setZoomLevel(double zoom);
    double zoomLevel() const { return m_zoomLevel; }

    bool isPDFMode() const { return m_isPDFMode; }
    bool isLoadingContent() const { return m_isLoadingContent; }
    bool pdfGridLayout() const { return m_pdfGridLayout; }
    const QByteArray &lastPDFData() const { return m_lastPDFData; }
    PdfGridLoader *gridLoader() const { return m_gridLoader; }
    // Pages of the PDF the PDF view shows (0 when it shows none).
    int shownPageCount() const;

Q_SIGNALS:
    // The grid page went to the web view (its load may still be running).
    void gridShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sizes the PDF view's pages for the zoom and the view's width.
    void applyZoom();
    void leavePDFMode();
    void showDirect(const QByteArray &bytes);
    void dropShownDocument();
    void showWebView(bool web);
    QPdfView *pdfView();

    QPointer<PreviewPaneCoordinator> m_coordinator;
    QPointer<QWidget> m_webView;
    std::function<QPdfView *()> m_makePdfView;
    QPointer<QPdfView> m_pdfView;
    // The document the PDF view shows, with the bytes it reads. Never closed
    // or reloaded while the view holds it: the view is detached first.
    std::unique_ptr<OpenedPdf> m_shown;
    PdfGridLoader *m_gridLoader;

    bool m_isPDFMode = false;
    bool m_isLoadingContent = false;
    bool m_pdfGridLayout = false;
    QByteArray m_lastPDFData;
    double m_zoomLevel = 1.0;
};
