#pragma once

#include "platform/PageLoadReports.h"

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>

class PreviewInputGate;

// The preview's page. Its one job is deciding navigation: the page stays on
// what the program loads; web and mail links go to the desktop, each only
// when the user's own click landed on it (the input gate says so), those
// that ask for a window of their own (target="_blank") too; anything else
// (other schemes, local files, form posts, redirects, new windows) is refused.
class PreviewWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    // `scripting`: whether the page's own world runs scripts, for the page's
    // whole life (the program's own world runs them either way).
    explicit PreviewWebPage(QWebEngineProfile *profile, bool scripting = true, QObject *parent = nullptr);

    // The address the program is loading; the only main-frame navigation
    // that is not a click on a link.
    void setExpectedURL(const QUrl &url) { m_loads.expect(url); }
    const QUrl &expectedURL() const { return m_loads.expected(); }
    // What a load report means for the load the program asked for last.
    PageLoadReports::Result takeLoadReport(const QWebEngineLoadingInfo &info) { return m_loads.take(info); }

    // The gate every outgoing link passes; without one none does.
    void setInputGate(PreviewInputGate *gate) { m_inputGate = gate; }

    // Opens addresses in the desktop's browser or mail program, false when
    // none could be started; replaceable so that tests see the call instead
    // of the desktop.
    std::function<bool(const QUrl &)> openExternally;

Q_SIGNALS:
    void navigationRefused(const QUrl &url);
    // A link the user clicked could not be handed to the desktop: no browser
    // or mail program started.
    void externalOpenFailed(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    // Opens `url` in the desktop's browser when the gate says the user's
    // click landed on it.
    void openThroughGate(const QUrl &url);

    PageLoadReports m_loads;
    QPointer<PreviewInputGate> m_inputGate;
};
