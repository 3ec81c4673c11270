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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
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
    // The leading "…", shown when the trail is longer than maxSegments.
    QWidget *ellipsis() const { return m_ellipsis; }

    // Shows `path` in the file manager; tests replace it.
    std::function<void(const QString &path)> reveal;

private:
    void rebuild();

    QUrl m_fileURL;
    QList<PathComponent> m_components;
    QScrollArea *m_scroll;
    QWidget *m_row = nullptr;
    QWidget *m_ellipsis = nullptr;
    bool m_built = false;
};
