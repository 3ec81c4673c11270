#pragma once

#include <QObject>
#include <QPointer>

class QVBoxLayout;
class QWidget;
class SlotHost;
struct WindowSlotContext;

// The layers a document window floats over its content, bottom to top:
// top banners (stacked, top centre), bottom toasts (stacked, bottom centre),
// the focus-mode controls (top-right corner, beside the side column), the
// centre overlay (the whole window; the widget draws its own dimming),
// sheets (centred over a dimmed window, one at a time) and, above
// everything, the presentation.
// Each follows the window's size.
class WindowOverlays : public QObject
{
    Q_OBJECT

public:
    explicit WindowOverlays(QWidget *window);

    // Banners and toasts stay until they are deleted (their own close button
    // or timer deletes them).
    void addTopBanner(QWidget *banner);
    void addBottomToast(QWidget *toast);
    SlotHost *focusOverlay() const { return m_focusOverlay; }
    SlotHost *centreOverlay() const { return m_centreOverlay; }
    SlotHost *presentationOverlay() const { return m_presentationOverlay; }

    // Shows `sheet` over the dimmed window; a second call replaces the sheet.
    // The sheet closes by being deleted or through closeSheet.
    void showSheet(QWidget *sheet);
    void closeSheet();
    QWidget *currentSheet() const { return m_sheet; }

    // Space the window's own bars take at the top and bottom, so banners and
    // toasts sit inside the content.
    void setContentMargins(int top, int bottom);
    // A widget inside the window whose controls the focus-mode controls must
    // not cover (the side column's header buttons): the controls move to its
    // left when it reaches the top-right corner, and follow it as it shows,
    // hides, moves or resizes.
    void setCornerObstacle(QWidget *widget);
    // The part of the window the focus-mode controls and title share: all of
    // it, less the side column when that reaches the top.
    QRect focusArea() const;
    void place();
    // Where the bottom toasts are, in the window's coordinates; empty while
    // there are none.
    QRect bottomToastsRect() const;

Q_SIGNALS:
    // After each placement: what floats near the toasts may move.
    void placed();
    // The last sheet went and the window shows undimmed again.
    void sheetClosed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeStack();

    QWidget *m_window;
    QWidget *m_topStack;
    QWidget *m_bottomStack;
    SlotHost *m_focusOverlay;
    SlotHost *m_centreOverlay;
    QWidget *m_sheetLayer;
    QPointer<QWidget> m_sheet;
    QPointer<QWidget> m_cornerObstacle;
    SlotHost *m_presentationOverlay;
    int m_top = 0;
    int m_bottom = 0;
};
