/*
 * Provides two bars for narrowing the sidebar list: a text search field and a strip naming the
 * active tag. Neither filters anything; they report through signals and leave the work to whoever
 * listens. The search bar keeps its text in the line edit alone, so typing, setText and the clear
 * button end in the same textChanged handler. The tag bar stores its tag because it paints the
 * coloured dot itself.
 */
#include "vault/sidebar/VaultSearchBar.h"

#include "platform/Icons.h"
#include "style/StyleKit.h"
#include "vault/sidebar/SidebarStyle.h"
#include "vault/sidebar/TagHue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace {

QToolButton *makeClearButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Icons::pixmap(QStringLiteral("xmark.circle.fill"), 10,
                                  SidebarStyle::color(StyleKit::styleTextSecondary(), 0.5),
                                  parent->devicePixelRatioF()));
    button->setIconSize(QSize(10, 10));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 0; }"));
    return button;
}

} // namespace

VaultSearchBar::VaultSearchBar(QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
{
    // A plain QWidget does not paint its palette's Window colour unless this is on.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, StyleKit::styleSurfaceHigh());
    setPalette(palette);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(
        Icons::pixmap(QStringLiteral("magnifyingglass"), 11, StyleKit::styleTextSecondary(), devicePixelRatioF()));
    layout->addWidget(symbol);

    m_field->setPlaceholderText(tr("Search files, tags, content, or concepts..."));
    m_field->setFrame(false);
    m_field->setFont(SidebarStyle::uiFont(12));
    QPalette fieldPalette = m_field->palette();
    // Lets the bar's own surface colour show through the field.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    fieldPalette.setColor(QPalette::Text, StyleKit::styleTextPrimary());
    fieldPalette.setColor(QPalette::PlaceholderText, SidebarStyle::color(StyleKit::styleTextSecondary(), 0.6));
    m_field->setPalette(fieldPalette);
    layout->addWidget(m_field, 1);

    m_clear = makeClearButton(this);
    // The field starts empty and no textChanged has fired yet, so the hidden state is set by hand.
    m_clear->setVisible(false);
    layout->addWidget(m_clear);

    // QLineEdit::textChanged also fires for changes made in code, unlike textEdited, so setText
    // and clear update the button and listeners too.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textChanged(text);
    });
    connect(m_clear, &QToolButton::clicked, m_field, &QLineEdit::clear);
}

QString VaultSearchBar::text() const
{
    return m_field->text();
}

void VaultSearchBar::setText(const QString &text)
{
    m_field->setText(text);
}

VaultTagFilterBar::VaultTagFilterBar(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    // The left margin leaves room for the dot from paintEvent: 12 to its edge, 6 for its width and
    // 4 of gap. Change both together.
    layout->setContentsMargins(12 + 6 + 4, 4, 12, 4);
    layout->setSpacing(4);
    // Tags come from note text: plain, never markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(SidebarStyle::monoFont(10, QFont::DemiBold));
    layout->addWidget(m_label);
    layout->addStretch(1);
    m_clear = makeClearButton(this);
    layout->addWidget(m_clear);
    // The click only asks; the tag stays set until the owner reacts.
    connect(m_clear, &QToolButton::clicked, this, &VaultTagFilterBar::clearRequested);
}

void VaultTagFilterBar::setTag(const QString &tag)
{
    m_tag = tag;
    m_label->setText(QLatin1Char('#') + tag);
    SidebarStyle::setTextColor(m_label, TagHue::tagHueColor(tag));
    // The label repaints itself, but the dot belongs to this widget and needs its own repaint for
    // the new colour.
    update();
}

void VaultTagFilterBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), SidebarStyle::color(StyleKit::styleSurfaceHigh(), 0.5));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(TagHue::tagHueColor(m_tag));
    // Centres the 6-pixel dot: in a bar 24 high it spans 9 to 15.
    painter.drawEllipse(QRectF(12, height() / 2.0 - 3, 6, 6));
}
