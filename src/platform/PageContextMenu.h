#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QWebEngineView;

// The menu of a page the program shows, its own in place of the web engine's
// (which offers going back, reloading, saving the page and opening links in
// tabs and windows the program never makes): "Copy" for a selection, and for
// a link the user saw where they pressed, "Open Link" and "Copy Link
// Address". Which link that is, and how it opens, the owner says (linkAt):
// by the same judgement as a click. Ctrl+C copies the page's selection too.
class PageContextMenu : public QObject
{
    Q_OBJECT

public:
    struct Link
    {
        // What "Copy Link Address" copies.
        QString address;
        std::function<void()> open;
    };
    // The link the user saw under the press that asked for the menu, at
    // `point` in the view's coordinates; none when none.
    using LinkAt = std::function<std::optional<Link>(QPoint point)>;

    explicit PageContextMenu(QWebEngineView *view, LinkAt linkAt = {});

    // The menu for a press at `point` with `selectedText` selected in the
    // page; null when it would be empty. The caller owns it.
    QMenu *menuFor(QPoint point, const QString &selectedText);

Q_SIGNALS:
    // A menu was put on screen (for tests).
    void shown(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAt(QPoint point);

    QPointer<QWebEngineView> m_view;
    LinkAt m_linkAt;
};
