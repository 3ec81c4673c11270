/*
 * Supplies the small building blocks of the settings panel: styled labels and rows, a two-button
 * stepper, a colour swatch and the base of the sections. User steps leave the stepper as a signal,
 * while values set by code do not, which keeps a refresh from turning into an edit.
 * PanelSection::write is the path by which a section changes the model's settings.
 */
#include "export_dialog/ExportPanelWidgets.h"

#include "export_dialog/PDFPreviewViewModel.h"
#include "platform/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace ExportPanelWidgets {

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps characters such as < from being read as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xe3, 0xe2, 0xe6));
    label->setPalette(palette);
    return label;
}

QLabel *secondaryLabel(const QString &text, QWidget *parent, double scale)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // At scale 1.0 no font is set, so the label goes on following its parent's font.
    if (scale != 1.0) {
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * scale);
        label->setFont(font);
    }
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0xc4, 0xc6, 0xd0));
    label->setPalette(palette);
    return label;
}

// The content is reparented to the row, so deleting the row deletes it too. The minimum label
// width lines up the contents of stacked rows as long as no label needs more than 96 pixels.
QWidget *labelledRow(const QString &label, QWidget *content, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLabel(label, row);
    name->setTextFormat(Qt::PlainText);
    name->setMinimumWidth(96);
    layout->addWidget(name);
    content->setParent(row);
    layout->addWidget(content);
    layout->addStretch(1);
    return row;
}

void holdPreviewWhileDragging(QSlider *slider, PDFPreviewViewModel &model)
{
    // The model is the context object, so the connections end with it and the captured reference
    // is not used afterwards. Keyboard changes do not emit sliderPressed and so do not hold the
    // preview.
    QObject::connect(slider, &QSlider::sliderPressed, &model, [&model] { model.setIsEditingSettings(true); });
    QObject::connect(slider, &QSlider::sliderReleased, &model, [&model] { model.setIsEditingSettings(false); });
}

} // namespace ExportPanelWidgets

// ---- PanelStepper ---------------------------------------------------------------

PanelStepper::PanelStepper(int minimum, int maximum, QWidget *parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_value(minimum)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QColor arrow(0xc4, 0xc6, 0xd0);
    m_up->setIcon(Icons::pixmap(QStringLiteral("chevron.up"), 10, arrow, devicePixelRatioF()));
    m_down->setIcon(Icons::pixmap(QStringLiteral("chevron.down"), 10, arrow, devicePixelRatioF()));
    m_up->setAccessibleName(QStringLiteral("Increment"));
    m_down->setAccessibleName(QStringLiteral("Decrement"));
    for (QToolButton *button : {m_up, m_down}) {
        button->setFixedSize(16, 11);
        button->setIconSize(QSize(10, 10));
        // Holding a button repeats clicked, and so step, until refresh disables the button at the
        // limit.
        button->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    refresh();
}

// Does not emit stepped, so a section can push the model's value in without causing a write. With
// a range of 0 to 144, a value of 200 becomes 144.
void PanelStepper::setValue(int value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    refresh();
}

void PanelStepper::step(int delta)
{
    const int next = std::clamp(m_value + delta, m_minimum, m_maximum);
    // At a limit the clamp gives the old value back, and no signal is sent.
    if (next == m_value)
        return;
    // The value and buttons are updated before the signal, so a slot that calls setValue is not
    // overwritten afterwards.
    m_value = next;
    refresh();
    Q_EMIT stepped(next);
}

void PanelStepper::refresh()
{
    m_up->setEnabled(m_value < m_maximum);
    m_down->setEnabled(m_value > m_minimum);
}

// ---- ColorSwatch ------------------------------------------------------------------

ColorSwatch::ColorSwatch(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(24, 24);
}

void ColorSwatch::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts the centre of the 1-pixel outline at 0.5 and 23.5 in the 24-pixel
    // square, so the straight edges cover whole pixels and are not cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.fillPath(shape, m_color);
    QColor outline(0xc4, 0xc6, 0xd0);
    outline.setAlphaF(0.5);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);
}

// ---- PanelSection -------------------------------------------------------------------

PanelSection::PanelSection(PDFPreviewViewModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
}

QVBoxLayout *PanelSection::sectionColumn(int spacing)
{
    // Becomes the section's own layout; a widget holds just one, so call this once per section.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

void PanelSection::write(const std::function<void(ExportSettings &)> &change)
{
    // The copy is taken at the moment of the edit, so earlier changes by other sections are kept.
    // A change that touches several fields reaches the model in one setSettings call. The function
    // passed in must not be empty.
    ExportSettings settings = m_model.settings();
    change(settings);
    m_model.setSettings(settings);
}
