/*
 * Shows a grid of template cards over the editor and writes the chosen one's text into it. The
 * card list is made from the built-in and user templates, turned into buttons and handed to the
 * grid, which deletes the former buttons and places the new ones by its width. A click goes from
 * the button through the picker's apply to writeText, where all three kinds of card meet. The
 * hovered title lives in the picker, not in the buttons, which read it when they paint. The picker
 * must be attached to a window first: until then a choice writes nothing.
 */
#include "window/TemplatePicker.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "platform/Icons.h"
#include "style/StyleKit.h"
#include "window/EditorPane.h"
#include "window/MainWindowView.h"
#include "window/PaneLayout.h"
#include "window/WindowState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int CardMinimumWidth = 120;
constexpr int GridSpacing = 10;
// Kept free at the left and right of the grid only; the first row starts at its upper edge.
constexpr int GridPadding = 20;
constexpr int CardPaddingV = 12;
constexpr int CardPaddingH = 8;
constexpr int CardSpacing = 6;
constexpr int SymbolSize = 20;
constexpr int SymbolFrameHeight = 24;
constexpr qreal CardRadius = 8;

// One card: symbol, title and subtitle on a rounded plate; lit while the
// picker's hovered title is its own.
class TemplateCardButton : public QAbstractButton
{
public:
    TemplateCardButton(TemplatePicker &picker, const TemplateCard &card, QWidget *parent)
        : QAbstractButton(parent)
        , m_picker(picker)
        , m_card(card)
    {
        setCursor(Qt::PointingHandCursor);
        // A click on a card must not pull the keyboard focus away from the editor.
        setFocusPolicy(Qt::NoFocus);
        setToolTip(QString());
        setAccessibleName(card.title);
        connect(this, &QAbstractButton::clicked, this, [this] { m_picker.apply(m_card); });
    }

    // The fixed parts add up to 12 + 24 + 6 + 6 + 12 = 60, so font heights of 14 and 11 give a
    // card of 85. The grid uses this for its rows, so it must stay in step with the offsets in
    // paintEvent.
    static int cardHeight()
    {
        return CardPaddingV + SymbolFrameHeight + CardSpacing + QFontMetrics(titleFont()).height() + CardSpacing
               + QFontMetrics(subtitleFont()).height() + CardPaddingV;
    }

    QSize sizeHint() const override { return QSize(CardMinimumWidth, cardHeight()); }

protected:
    void enterEvent(QEnterEvent *) override { m_picker.setHoveredTemplate(m_card.title); }
    void leaveEvent(QEvent *) override { m_picker.setHoveredTemplate(std::nullopt); }

    void paintEvent(QPaintEvent *) override
    {
        const bool hovered = m_picker.hoveredTemplate() == m_card.title;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(hovered ? StyleKit::withAlpha(StyleKit::styleAccent(), 0.8) : StyleKit::withAlpha(StyleKit::styleBorder(), 0.1), 1));
        painter.setBrush(hovered ? StyleKit::withAlpha(StyleKit::styleAccentSecondary(), 0.4)
                                 : StyleKit::withAlpha(StyleKit::styleSurfaceHigh(), 0.5));
        // Half a pixel inwards on each side, so that the outline, one pixel wide, lies wholly
        // inside the widget and is not cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CardRadius, CardRadius);

        const QRect inner = rect().adjusted(CardPaddingH, CardPaddingV, -CardPaddingH, -CardPaddingV);
        int y = inner.top();
        const QPixmap symbol = Icons::pixmap(m_card.symbol, SymbolSize, StyleKit::styleAccent(), devicePixelRatioF());
        // Centres the symbol in its frame: in a card 120 wide the inner width is 104, so it starts
        // at 8 + (104 - 20) / 2 = 50, and 2 below the frame's top.
        painter.drawPixmap(inner.left() + (inner.width() - SymbolSize) / 2, y + (SymbolFrameHeight - SymbolSize) / 2,
                           symbol);
        y += SymbolFrameHeight + CardSpacing;

        const QFont title = titleFont();
        const QFontMetrics titleMetrics(title);
        painter.setFont(title);
        painter.setPen(StyleKit::styleTextPrimary());
        painter.drawText(QRect(inner.left(), y, inner.width(), titleMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         titleMetrics.elidedText(m_card.title, Qt::ElideRight, inner.width()));
        y += titleMetrics.height() + CardSpacing;

        const QFont subtitle = subtitleFont();
        const QFontMetrics subtitleMetrics(subtitle);
        painter.setFont(subtitle);
        painter.setPen(StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5));
        painter.drawText(QRect(inner.left(), y, inner.width(), subtitleMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         subtitleMetrics.elidedText(m_card.subtitle, Qt::ElideRight, inner.width()));
    }

private:
    static QFont titleFont() { return StyleKit::pixelFont(11, QFont::DemiBold); }
    static QFont subtitleFont() { return StyleKit::pixelFont(9, QFont::Normal); }

    TemplatePicker &m_picker;
    TemplateCard m_card;
};

} // namespace

// The adaptive grid: as many columns of at least 120 as the width holds, 10
// apart, the cards filling their cells.
class TemplateCardGrid : public QWidget
{
public:
    using QWidget::QWidget;

    // Takes ownership of the new cards and deletes the former ones at once, so no pointer to an
    // old card may be used after this call.
    void setCards(const QList<QWidget *> &cards)
    {
        qDeleteAll(m_cards);
        m_cards = cards;
        for (QWidget *card : m_cards) {
            card->setParent(this);
            // A child added to a parent that is already on screen stays hidden until it is shown
            // explicitly.
            card->show();
        }
        updateGeometry();
        place();
    }

    // A row of n cards needs n * 120 + (n - 1) * 10; adding one gap to the width makes that a
    // plain division by 130. A width of 380 gives 390 / 130 = 3 columns, 379 gives 2. The result
    // is at least 1, so callers can divide by it.
    static int columns(int width) { return qMax(1, (width + GridSpacing) / (CardMinimumWidth + GridSpacing)); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int inner = qMax(0, width - 2 * GridPadding);
        // Rounds up: with three columns, six cards make (6 + 2) / 3 = 2 rows and seven make 3. The
        // columns are counted on the padded width, as in place(), or the height would not match
        // the rows laid out there.
        const int rows = (int(m_cards.size()) + columns(inner) - 1) / columns(inner);
        return rows == 0 ? 0 : rows * TemplateCardButton::cardHeight() + (rows - 1) * GridSpacing;
    }
    QSize sizeHint() const override
    {
        // Room for three columns at their least width: 360 + 20 + 40 = 420.
        const int width = 3 * CardMinimumWidth + 2 * GridSpacing + 2 * GridPadding;
        return QSize(width, heightForWidth(width));
    }
    QSize minimumSizeHint() const override { return QSize(CardMinimumWidth + 2 * GridPadding, 0); }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place()
    {
        const int inner = qMax(0, width() - 2 * GridPadding);
        const int count = columns(inner);
        // Cards share the width left after the gaps: an inner width of 412 in three columns gives
        // (412 - 20) / 3 = 130 each, and the 2 pixels lost in rounding stay free at the right.
        // When only one column is left, a card may become narrower than 120.
        const int cardWidth = (inner - (count - 1) * GridSpacing) / count;
        const int height = TemplateCardButton::cardHeight();
        for (int i = 0; i < m_cards.size(); ++i) {
            const int row = i / count;
            const int column = i % count;
            // With those numbers the card at index 4 is in row 1, column 1 and starts at x = 20 +
            // 140 = 160.
            m_cards.at(i)->setGeometry(GridPadding + column * (cardWidth + GridSpacing),
                                       row * (height + GridSpacing), cardWidth, height);
        }
    }

    QList<QWidget *> m_cards;
};

QList<DocumentTemplate> TemplateCard::offeredTemplates()
{
    return {DocumentTemplate::readme, DocumentTemplate::meetingNotes, DocumentTemplate::blogPost,
            DocumentTemplate::projectPlan, DocumentTemplate::changelog};
}

QList<TemplateCard> TemplateCard::cards(const QList<UserTemplate> &userTemplates)
{
    // A template offered above but not listed here still gets a card, only with an empty subtitle,
    // as value() returns an empty string for an unknown key.
    static const QHash<DocumentTemplate, QString> subtitles = {
        {DocumentTemplate::readme, QStringLiteral("Project docs")},
        {DocumentTemplate::meetingNotes, QStringLiteral("Agenda & notes")},
        {DocumentTemplate::blogPost, QStringLiteral("Article layout")},
        {DocumentTemplate::projectPlan, QStringLiteral("Tasks & milestones")},
        {DocumentTemplate::changelog, QStringLiteral("Version history")},
    };
    QList<TemplateCard> cards;
    cards.append({TemplateCard::Kind::blank, QStringLiteral("doc"), QStringLiteral("Blank"),
                  QStringLiteral("Empty document"), std::nullopt, {}});
    // documentTemplate is filled for the built-in kind alone; apply() relies on that when it
    // dereferences it.
    for (const DocumentTemplate documentTemplate : offeredTemplates()) {
        cards.append({TemplateCard::Kind::builtIn, DocumentTemplates::symbolName(documentTemplate),
                      DocumentTemplates::displayName(documentTemplate), subtitles.value(documentTemplate),
                      documentTemplate, {}});
    }
    for (const UserTemplate &userTemplate : userTemplates) {
        cards.append({TemplateCard::Kind::user, QStringLiteral("doc.badge.plus"), userTemplate.name,
                      QStringLiteral("Custom"), std::nullopt, userTemplate});
    }
    return cards;
}

// The manager is held by reference and read again at each rebuild, so it must outlive the picker.
// The grid is made without a parent and gets one when its layout takes it in.
TemplatePicker::TemplatePicker(UserTemplateManager &userTemplates, QWidget *parent)
    : QWidget(parent)
    , m_userTemplates(userTemplates)
    , m_grid(new TemplateCardGrid)
{
    setObjectName(QStringLiteral("templatePicker"));

    auto *title = new QLabel(tr("Start Writing"));
    title->setFont(StyleKit::pixelFont(18, QFont::DemiBold));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, StyleKit::withAlpha(StyleKit::styleTextPrimary(), 0.7));
    title->setPalette(titlePalette);
    auto *subtitle = new QLabel(tr("Choose a template or start with a blank document"));
    subtitle->setFont(StyleKit::pixelFont(12, QFont::Normal));
    QPalette subtitlePalette = subtitle->palette();
    subtitlePalette.setColor(QPalette::WindowText, StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5));
    subtitle->setPalette(subtitlePalette);
    for (QLabel *label : {title, subtitle}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }

    auto *content = new QWidget;
    content->setMaximumWidth(contentMaximumWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(title);
    column->addWidget(subtitle);
    column->addWidget(m_grid);

    // The page scrolls when the cards run past the pane's lower edge (many
    // user templates); otherwise it sits still.
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addSpacing(int(PaneLayout::toolbarHeight) + 20);
    pageLayout->addWidget(content, 0, Qt::AlignHCenter);
    // Takes up the spare height, so the content stays at the top of the page.
    pageLayout->addStretch(1);

    // The picker never takes the keyboard: keys typed while it shows belong
    // to the editor under it.
    setFocusPolicy(Qt::NoFocus);
    auto *scroll = new QScrollArea(this);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the width of the viewport, so the grid gets a new width and rearranges its
    // columns; there is no horizontal scrolling to fall back on.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(page);
    // Without this the scroll area and the page would paint over the translucent background drawn
    // in paintEvent.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    content->setMinimumWidth(0);
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    rebuildGrid();
}

void TemplatePicker::attachToWindow(const WindowSlotContext &context)
{
    m_context = context;
    // Null when the context's window is of another class; a choice then writes nothing and keys
    // get the default handling.
    m_window = qobject_cast<MainWindowView *>(context.window);
}

void TemplatePicker::rebuildGrid()
{
    m_cards = TemplateCard::cards(m_userTemplates.templates());
    QList<QWidget *> buttons;
    for (const TemplateCard &card : m_cards)
        buttons.append(new TemplateCardButton(*this, card, m_grid));
    // A deleted card can no longer report that the pointer left it, so its title would stay lit on
    // the new card of that name.
    m_hovered.reset();
    m_grid->setCards(buttons);
}

void TemplatePicker::setHoveredTemplate(const std::optional<QString> &title)
{
    if (m_hovered == title)
        return;
    m_hovered = title;
    // The card that loses the light and the one that gains it both need repainting, so all are
    // updated.
    for (QWidget *card : m_grid->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        card->update();
}

void TemplatePicker::apply(const TemplateCard &card)
{
    switch (card.kind) {
    case TemplateCard::Kind::blank:
        applyBlankDocument();
        break;
    case TemplateCard::Kind::builtIn:
        applyTemplate(*card.documentTemplate);
        break;
    case TemplateCard::Kind::user:
        applyUserTemplate(card.userTemplate);
        break;
    }
}

void TemplatePicker::applyBlankDocument()
{
    // The space is part of the text: with the caret behind it, what is typed next becomes the
    // heading.
    writeText(QStringLiteral("# "), false);
}

void TemplatePicker::applyTemplate(DocumentTemplate documentTemplate)
{
    // Dated templates take today's date now, at the choice.
    writeText(DocumentTemplates::content(documentTemplate), true);
}

void TemplatePicker::applyUserTemplate(const UserTemplate &userTemplate)
{
    writeText(userTemplate.content, true);
}

// Common end of every choice: text first, then the changed mark, then the caret. With markChanged
// false the mark is not touched here, which is not the same as clearing it.
void TemplatePicker::writeText(const QString &text, bool markChanged)
{
    if (!m_window)
        return;
    // The editor takes the text as a change from outside; the view model
    // gets it at once.
    m_window->editorPane()->setText(text);
    if (markChanged)
        m_context.state->setHasUnsavedChanges(true);
    focusEditorAtEnd();
}

void TemplatePicker::focusEditorAtEnd()
{
    // Only the editor's coordinator is held, weakly: a window closed in the
    // meantime leaves nothing to do.
    QPointer<MarkdownEditorCoordinator> coordinator = m_context.state ? m_context.state->editorCoordinator() : nullptr;
    if (!coordinator)
        return;
    // The coordinator is the timer's context, so the call is dropped if it is destroyed within the
    // 50 ms. The lambda does not capture the picker, which may itself be gone by then.
    QTimer::singleShot(focusDelayMs, coordinator, [coordinator] {
        HighlightingTextView *view = coordinator ? coordinator->textView() : nullptr;
        if (!view)
            return;
        if (view->window())
            view->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor(view->document());
        // The length is read when the timer fires, so characters typed during the delay are
        // counted. The cursor is a new one without a selection, so setting it also clears any
        // selection in the view.
        cursor.setPosition(int(view->documentText().size()));
        view->setTextCursor(cursor);
    });
}

// Labels and plain widgets pass on a press they do not handle to their parent, so clicks on the
// heading or between the cards arrive here too.
void TemplatePicker::mousePressEvent(QMouseEvent *event)
{
    // A click beside the cards is a click in the editor's place: the user
    // starts writing there.
    event->accept();
    if (m_window)
        m_window->editorPane()->setTemplatePickerAside();
}

void TemplatePicker::keyPressEvent(QKeyEvent *event)
{
    // A key that reached the picker all the same (the focus was nowhere
    // else) is typed into the editor, which takes the focus.
    if (!m_window) {
        QWidget::keyPressEvent(event);
        return;
    }
    EditorPane *pane = m_window->editorPane();
    pane->focusEditorAtEnd();
    // sendEvent delivers the key before it returns and does not take ownership, so the event
    // received here can be passed straight on.
    QCoreApplication::sendEvent(pane->editor()->textView(), event);
}

// At 0.95 opacity a trace of the editor underneath stays visible.
void TemplatePicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), StyleKit::withAlpha(StyleKit::styleBackground(), 0.95));
}

// The cards built in the constructor are replaced at the first showing already, so none of them
// should be held on to.
void TemplatePicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A template added to or removed from the folder shows at the next showing.
    rebuildGrid();
}
