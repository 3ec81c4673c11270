#pragma once

#include "export/settings/ExportSettings.h"

#include <QColor>
#include <QWidget>

#include <functional>

class PDFPreviewViewModel;
class QHBoxLayout;
class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

// The pieces the export settings panel's sections are built from.
namespace ExportPanelWidgets {

// A section title: headline weight in the title colour.
QLabel *sectionTitle(const QString &text, QWidget *parent);
// Secondary text in the panel's secondary colour; `scale` of the body size.
QLabel *secondaryLabel(const QString &text, QWidget *parent, double scale = 1.0);
// A label followed by `content` (the panel's labelled rows).
QWidget *labelledRow(const QString &label, QWidget *content, QWidget *parent);
// A slider that reports a drag as one editing gesture through the model's
// isEditingSettings, so a drag costs one preview.
void holdPreviewWhileDragging(QSlider *slider, PDFPreviewViewModel &model);

} // namespace ExportPanelWidgets

// A pair of arrow buttons that step an integer within a range.
class PanelStepper : public QWidget
{
    Q_OBJECT

public:
    PanelStepper(int minimum, int maximum, QWidget *parent = nullptr);

    int value() const { return m_value; }
    // Shows `value` (clamped) without reporting it.
    void setValue(int value);
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

Q_SIGNALS:
    // A step by the user; the new value, within the range.
    void stepped(int value);

private:
    void step(int delta);
    void refresh();

    int m_minimum;
    int m_maximum;
    int m_value;
    QToolButton *m_up;
    QToolButton *m_down;
};

// A 24 × 24 rounded swatch of one colour with a thin outline.
class ColorSwatch : public QWidget
{
public:
    explicit ColorSwatch(QWidget *parent = nullptr);
    void setColor(const QColor &color);
    const QColor &color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::white;
};

// One section of the panel: reads and writes the model's settings.
class PanelSection : public QWidget
{
    Q_OBJECT

public:
    PanelSection(PDFPreviewViewModel &model, QWidget *parent);
    // Shows the model's current values.
    virtual void refresh() = 0;

protected:
    // The section's own column, without margins.
    QVBoxLayout *sectionColumn(int spacing);
    // One write of the settings: a copy changed by `change`.
    void write(const std::function<void(ExportSettings &)> &change);

    PDFPreviewViewModel &m_model;
};
