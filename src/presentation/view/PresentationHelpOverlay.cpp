/*
 * Builds the whole help card in the constructor and afterwards only paints, places and closes it.
 * The constructor fills one vertical column: header, format guide, shortcut table and, when the
 * state's inputs carry a callback for it, the AI tip. Play mode, that callback and the highlight
 * colour are read once there, so an overlay that is already open does not follow later changes to
 * them. Closing goes through the state: the close button and a press on the dimmed area both call
 * closeHelp, and the overlay never hides or deletes itself. The state is held by reference and
 * must outlive the overlay.
 */
#include "presentation/view/PresentationHelpOverlay.h"

#include "platform/Icons.h"
#include "platform/RoundedPanel.h"
#include "presentation/PresentationState.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Upper bound only: placeCard makes the card narrower when the window is.
constexpr int CardMaximumWidth = 500;

// Makes one line of the card's white text. The label belongs to the given parent, and callers then
// add it to a layout inside that same parent.
QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight, double alpha, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Shown as written: the backticks of the guide are characters.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    // Style sheet alpha runs from 0 to 255, so the fraction is scaled and rounded: 0.5 gives 127.5
    // + 0.5 = 128, and 0.4 gives 102.
    label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, %1); background: transparent;")
                             .arg(int(alpha * 255 + 0.5)));
    return label;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 51);"));
    return line;
}

} // namespace

PresentationHelpOverlay::PresentationHelpOverlay(PresentationState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_card(new RoundedPanel(16, QColor::fromRgbF(0.12f, 0.13f, 0.15f, 0.95f), this))
{
    // The widget takes ownership of the effect. With no offset the blur spreads evenly on all four
    // sides.
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.5f));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    m_card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->addWidget(textLabel(tr("Presentation Mode"), 22, QFont::Bold, 1.0, m_card));
    header->addStretch();
    auto *close = new QToolButton(m_card);
    close->setObjectName(QStringLiteral("closeHelp"));
    close->setFocusPolicy(Qt::NoFocus);
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    close->setIconSize(QSize(20, 20));
    close->setIcon(QIcon(Icons::pixmap(QStringLiteral("xmark.circle.fill"), 20, QColor::fromRgbF(1, 1, 1, 0.5f),
                                       devicePixelRatioF())));
    // Goes to the state rather than to this widget, so the state's own record of whether help is
    // open stays right and its owner removes the overlay.
    connect(close, &QToolButton::clicked, &m_state, &PresentationState::closeHelp);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(divider(m_card));

    auto *guide = new QVBoxLayout;
    guide->setSpacing(12);
    guide->addWidget(textLabel(tr("How to format your document"), 15, QFont::DemiBold, 0.9, m_card));
    struct Row
    {
        QString title;
        QString detail;
    };
    QList<Row> rows{
        {tr("Use `---` dividers to separate slides"), tr("Each section between dividers becomes a card")},
        {tr("Or use `##` headings"), tr("If no dividers found, headings split the document")},
        {tr("Mix content freely"), tr("Text, code, images, lists, tables, mermaid, and math all render")},
        {tr("Add YAML frontmatter for a richer title slide"),
         tr("title, author, date, and tags between --- markers at the top")},
    };
    // Flash cards get a fifth row about the question and answer marker. The mode is read only
    // here, which is why a change of mode needs a new overlay.
    if (m_state.playMode() == PlayMode::flashCards)
        rows.append({tr("Use `???` to separate question from answer"),
                     tr("Question above ???, answer below. Space to reveal.")});
    // as_const keeps the loop from detaching the list, which would copy it if it were shared.
    for (const Row &row : std::as_const(rows)) {
        auto *item = new QWidget(m_card);
        item->setObjectName(QStringLiteral("formatGuideRow"));
        auto *lines = new QVBoxLayout(item);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(textLabel(row.title, 13, QFont::Medium, 0.8, item));
        lines->addWidget(textLabel(row.detail, 11, QFont::Normal, 0.4, item));
        guide->addWidget(item);
    }
    column->addLayout(guide);
    column->addWidget(divider(m_card));

    auto *shortcuts = new QVBoxLayout;
    shortcuts->setSpacing(12);
    shortcuts->addWidget(textLabel(tr("Keyboard shortcuts"), 15, QFont::DemiBold, 0.9, m_card));
    auto *columns = new QHBoxLayout;
    columns->setSpacing(24);
    // The descriptions are only marked for translation here and translated by tr in the loop
    // below. The last field picks the column: three rows go left and four go right. The table is
    // display text and binds no keys.
    const struct
    {
        const char *key;
        const char *description;
        bool right;
    } keys[] = {
        {"\u2192", QT_TR_NOOP("Next slide"), false},  {"\u2190", QT_TR_NOOP("Previous slide"), false},
        {"Space", QT_TR_NOOP("Play / Pause"), false}, {"R", QT_TR_NOOP("Toggle shuffle"), true},
        {"F", QT_TR_NOOP("Fullscreen"), true},        {"?", QT_TR_NOOP("This help"), true},
        {"Esc", QT_TR_NOOP("Exit"), true},
    };
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    for (QVBoxLayout *side : {left, right})
        side->setSpacing(6);
    QFont capFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    capFont.setPixelSize(11);
    capFont.setWeight(QFont::DemiBold);
    for (const auto &key : keys) {
        auto *item = new QWidget(m_card);
        item->setObjectName(QStringLiteral("shortcutRow"));
        auto *line = new QHBoxLayout(item);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        // The arrows are not ASCII, so the bytes have to be read as UTF-8.
        auto *cap = new QLabel(QString::fromUtf8(key.key), item);
        cap->setTextFormat(Qt::PlainText);
        cap->setFont(capFont);
        cap->setAlignment(Qt::AlignCenter);
        // One width for all the caps lines up the descriptions beside them, whatever the length of
        // the key's name.
        cap->setFixedWidth(50);
        cap->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 230); background: rgba(255, 255, 255, 26);"
                                          " border-radius: 4px; padding: 2px 4px;"));
        line->addWidget(cap);
        line->addWidget(textLabel(tr(key.description), 12, QFont::Normal, 0.6, item));
        line->addStretch();
        (key.right ? right : left)->addWidget(item);
    }
    // The stretch under each column takes up the spare height, so the shorter left one keeps its
    // rows at the top beside the right one's instead of spreading them out.
    left->addStretch();
    right->addStretch();
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addStretch();
    shortcuts->addLayout(columns);
    column->addLayout(shortcuts);

    // Without a callback the divider, tip and button are not created at all, and the card ends
    // after the shortcuts.
    if (m_state.inputs().onFormatWithAI) {
        column->addWidget(divider(m_card));
        auto *tip = new QWidget(m_card);
        tip->setObjectName(QStringLiteral("formatWithAITip"));
        auto *tipRow = new QHBoxLayout(tip);
        tipRow->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(textLabel(tr("Tip: Format with AI"), 13, QFont::Bold, 0.9, tip));
        QLabel *detail = textLabel(
            tr("Ask AI to split your document into sections with --- dividers and headings for better slides."), 11,
            QFont::Normal, 0.5, tip);
        detail->setWordWrap(true);
        // At most two lines.
        detail->setMaximumHeight(2 * detail->fontMetrics().lineSpacing() + 2);
        texts->addWidget(detail);
        tipRow->addLayout(texts, 1);
        auto *format = new QPushButton(tr("Format with AI"), tip);
        format->setObjectName(QStringLiteral("formatWithAI"));
        // Without focus the button cannot take Space or the other keys away from the presentation.
        format->setFocusPolicy(Qt::NoFocus);
        format->setCursor(Qt::PointingHandCursor);
        format->setIcon(QIcon(Icons::pixmap(QStringLiteral("sparkles"), 12, Qt::white, devicePixelRatioF())));
        QFont buttonFont = format->font();
        buttonFont.setPixelSize(12);
        buttonFont.setWeight(QFont::Medium);
        format->setFont(buttonFont);
        // Copied into the style sheet as numbers, so a later palette change does not reach this
        // button.
        QColor accent = QApplication::palette().color(QPalette::Highlight);
        format->setStyleSheet(QStringLiteral("QPushButton { color: white; background: rgba(%1, %2, %3, 204);"
                                             " border: none; border-radius: 6px; padding: 6px 12px; }")
                                  .arg(accent.red())
                                  .arg(accent.green())
                                  .arg(accent.blue()));
        connect(format, &QPushButton::clicked, &m_state, &PresentationState::formatWithAI);
        tipRow->addWidget(format);
        column->addWidget(tip);
    }
}

void PresentationHelpOverlay::mousePressEvent(QMouseEvent *event)
{
    // Only presses outside the card arrive here.
    event->accept();
    m_state.closeHelp();
}

void PresentationHelpOverlay::paintEvent(QPaintEvent *)
{
    // Translucent, so the slide stays faintly visible around the card.
    QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.7f));
}

void PresentationHelpOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

// Centres the card, keeping at least 16 pixels free on each side. A width of 1000 gives a 500
// pixel card at x 250; a width of 400 gives 368 at x 16.
void PresentationHelpOverlay::placeCard()
{
    const int cardWidth = qMin(CardMaximumWidth, width() - 32);
    // Wrapped text makes the height depend on the width, so the width is settled first.
    // heightForWidth is not positive when the layout has no such dependency, and the size hint
    // serves then. A card too tall for the window is squeezed to fit, not scrolled.
    const int cardHeight = qMin(m_card->heightForWidth(cardWidth) > 0 ? m_card->heightForWidth(cardWidth)
                                                                        : m_card->sizeHint().height(),
                                height() - 32);
    m_card->setGeometry((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
}
