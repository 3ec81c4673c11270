#pragma once

#include "platform/PageLoadReports.h"
#include "presentation/SlidePage.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

class PreviewRequestGuard;
class PreviewSchemeHandler;
class QWebEngineProfile;

// The transparent web view that shows one slide or card page at a time. Its
// pages run only the scripts the program writes (by a nonce new with every
// page), reach no network, read no file outside the base folder, get no
// bridge to the program and never navigate away. The math and diagram
// libraries go only into pages that use them: the diagram library costs
// hundreds of milliseconds on every load.
class PresentationWebView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit PresentationWebView(QWidget *parent = nullptr);
    ~PresentationWebView() override;

    // Loads the page of an item (nothing for an empty fragment: the page
    // shown stays). Relative paths resolve inside `baseFolder`; with none, no
    // file is served. A load asked while another is in flight replaces it.
    void showItem(const QString &fragment, PresentationLayout layout, double zoomLevel,
                  const std::optional<QUrl> &baseFolder);

    // The address of the newest page asked for, and whether it has loaded.
    const QUrl &expectedURL() const { return m_loads.expected(); }
    bool isLoadingPage() const { return m_loading; }

    // Also sees the input events of the widget that draws the page (keys,
    // pointer, wheel), before the page does.
    void setPageInputFilter(QObject *filter);

    // Scrolls a slide taller than the view, as the arrow and page keys would.
    void scrollPage(int key);

Q_SIGNALS:
    // The newest page has loaded (or failed to).
    void pageLoaded(bool ok);
    // A navigation away from the shown page was refused.
    void navigationRefused(const QUrl &url);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchInputWidget();

    QWebEngineProfile *m_profile;
    PreviewSchemeHandler *m_schemeHandler;
    PreviewRequestGuard *m_requestGuard;
    PageLoadReports m_loads;
    bool m_loading = false;
    QPointer<QObject> m_pageInputFilter;
    QPointer<QWidget> m_inputWidget;
};
