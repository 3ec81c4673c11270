#pragma once

#include "chrome/PathBreadcrumb.h"

#include <QAbstractButton>
#include <QUrl>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;

// One component of the path trail: its icon and name; a click shows the file
// or folder in the file manager.
class PathComponentButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit PathComponentButton(const PathComponent &component, QWidget *parent = nullptr);

    const PathComponent &component() const { return m_component; }
    bool isHovered() const { return underMouse(); }

    QSize sizeHint() const override;
    // The least width that still shows the icon and a few letters of the
    // name, shortened in its middle.
    int shortestWidth() const;
    // The name as drawn in the button's width (shortened in its middle when
    // the button is narrower than its size hint).
    QString shownName() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;

    PathComponent m_component;
};

// Where the document lives: the last three components of its trail (from the
// vault, home or the first folder below "/") after an ellipsis, or "Unsaved".
class PathBreadcrumbView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxSegments = 3;

    explicit PathBreadcrumbView(QWidget *parent = nullptr);

    // Rebuilds the trail when the file changes (first save, Save As, rename).
    void setFileURL(const QUrl &fileURL);
    QUrl fileURL() const { return m_fileURL; }

    // The full trail last built, root first (empty for an unsaved document).
    const QList<PathComponent> &components() const { return m_components; }
    // The component buttons shown, in order.
    QList<PathComponentButton *> buttons() const;
    // The leading "…", shown when the trail is longer than what is shown.
    QWidget *ellipsis() const;
    // The width the document's own name (or "Unsaved") takes whole.
    int wholeNameWidth() const;

    // A bar narrower than the trail drops its leading folders first (the
    // "…" then stands for them) and then shortens the document's name in
    // its middle; the name's icon and some letters always stay.
    QSize minimumSizeHint() const override;

    // Shows `path` in the file manager; tests replace it.
    std::function<void(const QString &path)> reveal;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void fitToWidth();

    QUrl m_fileURL;
    QList<PathComponent> m_components;
    QScrollArea *m_scroll;
    QWidget *m_row = nullptr;
    QWidget *m_ellipsis = nullptr;
    QWidget *m_ellipsisSeparator = nullptr;
    // The separator before each shown component (none before the first).
    QList<QWidget *> m_separators;
    QWidget *m_unsaved = nullptr;
    bool m_built = false;
};
