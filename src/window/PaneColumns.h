#pragma once

#include <QWidget>

class SlotHost;

// The editor column: the editor pane bar, the find bar slot and the editor,
// top to bottom; over them the AI streaming bar (top edge, full width) and
// the AI undo pill (bottom centre).
class EditorColumn : public QWidget
{
    Q_OBJECT

public:
    EditorColumn(QWidget *editor, QWidget *parent = nullptr);

    SlotHost *paneBar() const { return m_paneBar; }
    SlotHost *findBar() const { return m_findBar; }
    SlotHost *streamingBar() const { return m_streamingBar; }
    SlotHost *undoPill() const { return m_undoPill; }
    QWidget *editor() const { return m_editor; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOverlays();

    QWidget *m_editor;
    SlotHost *m_paneBar;
    SlotHost *m_findBar;
    SlotHost *m_streamingBar;
    SlotHost *m_undoPill;
};

// The preview column: the preview pane bar above the preview.
class PreviewColumn : public QWidget
{
    Q_OBJECT

public:
    PreviewColumn(QWidget *preview, QWidget *parent = nullptr);

    SlotHost *paneBar() const { return m_paneBar; }
    // A rebuilt preview (a new pane after a reload) takes the old one's place.
    void replacePreview(QWidget *preview);
    QWidget *preview() const { return m_preview; }

private:
    QWidget *m_preview;
    SlotHost *m_paneBar;
};
