/*
 * Provides the building blocks of the settings pages: small factories for labels, symbols,
 * dividers and switches, and the widgets that arrange them. A section puts a header above a
 * SettingsBox and moves its content into that box; a row places symbol, texts and an optional
 * control side by side. Colours and fonts are read from StyleKit when a piece is built and are not
 * looked up again later.
 */
#include "settings/SettingsContainers.h"

#include "platform/Icons.h"
#include "style/SEToggleStyle.h"
#include "style/StyleKit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

SettingsBox::SettingsBox(const QColor &fill, const QColor &outline, QWidget *parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_outline(outline)
{
}

void SettingsBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel pen is centred on its path, so the path is moved in by half a pixel. For a width
    // of 100 it runs from 0.5 to 99.5, and the outline fills whole pixels instead of being cut at
    // the edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    painter.fillPath(path, m_fill);
    painter.setPen(QPen(m_outline, 1));
    painter.drawPath(path);
}

QLabel *settingsLabel(const QString &text, qreal size, QFont::Weight weight, const QColor &colour,
                      QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(StyleKit::pixelFont(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QLabel *settingsSymbol(const QString &symbol, int size, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Without a parent there is no screen to ask, so the symbol is drawn at a ratio of 1.
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    label->setPixmap(Icons::pixmap(symbol, size, colour, ratio));
    label->setFixedSize(size, size);
    return label;
}

QWidget *settingsDivider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget does not paint its own background; with this on, it fills itself with the
    // palette's Window colour set below.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, StyleKit::withAlpha(StyleKit::styleTextPrimary(), 0.1));
    line->setPalette(palette);
    return line;
}

SettingsSection::SettingsSection(const QString &title, const QString &icon, const QColor &iconColor,
                                 QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(settingsSymbol(icon, 14, iconColor, this));
    header->addWidget(settingsLabel(title, 13, QFont::DemiBold, StyleKit::styleTextPrimary(), this));
    header->addStretch(1);
    column->addLayout(header);

    // The surface colour with a faint outline.
    auto *box = new SettingsBox(StyleKit::styleSurface(), StyleKit::withAlpha(StyleKit::styleBorder(), 0.15), this);
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(16, 16, 16, 16);
    inside->setSpacing(0);
    // The content must not be null. From here on it belongs to the box and is deleted with it.
    content->setParent(box);
    inside->addWidget(content);
    column->addWidget(box);
}

SettingsRow::SettingsRow(const QString &icon, const QString &title, const QString &subtitle, QWidget *accessory,
                         QWidget *parent)
    : QWidget(parent)
    , m_accessory(accessory)
{
    setMinimumHeight(minimumRowHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *symbol = settingsSymbol(icon, 16, StyleKit::styleTextSecondary(), this);
    // Replaces the width of 16 set by settingsSymbol; the height stays 16. The symbol is centred
    // in a column of 24, so titles of different rows start at the same place.
    symbol->setFixedWidth(24);
    symbol->setAlignment(Qt::AlignCenter);
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = settingsLabel(title, 13, QFont::Medium, StyleKit::styleTextPrimary(), this);
    // Created even when the subtitle is empty, so setSubtitle can fill it in later.
    m_subtitle = settingsLabel(subtitle, 11, QFont::Normal, StyleKit::styleTextSecondary(), this);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts);
    // The stretch takes the spare width and pushes the control to the trailing end.
    row->addStretch(1);
    if (accessory) {
        accessory->setParent(this);
        row->addWidget(accessory, 0, Qt::AlignVCenter);
    }
}

void SettingsRow::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

QString SettingsRow::title() const
{
    return m_title->text();
}

QString SettingsRow::subtitle() const
{
    return m_subtitle->text();
}

QCheckBox *settingsSwitch(const QString &accessibleName, QWidget *parent)
{
    auto *toggle = new QCheckBox(parent);
    auto *style = new SEToggleStyle;
    // A widget does not take ownership of a style given to setStyle. Each switch has its own, and
    // making the switch its parent deletes the two together.
    style->setParent(toggle);
    toggle->setStyle(style);
    // The check box has no text, so without this name a screen reader could not say what it
    // switches.
    toggle->setAccessibleName(accessibleName);
    return toggle;
}
