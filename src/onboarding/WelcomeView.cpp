/*
 * Builds the welcome sheet from a WelcomeModel and turns button presses into the callbacks handed
 * over in Actions. The constructor lays out the header, the scrolling middle and the footer once;
 * after that only the What's New section comes or goes, through refreshWhatsNew, which also eases
 * the sheet's height. Footer clicks and the default action of SheetKeys meet in press(), which
 * updates the model, runs or schedules callbacks and ends with dismiss(). As dismiss() leads to
 * the sheet's deletion, delayed work holds its own copies of the callbacks and does not use the
 * sheet as its timer context.
 */
#include "onboarding/WelcomeView.h"

#include "onboarding/SheetKeys.h"
#include "onboarding/SheetParts.h"

#include "platform/CommandShortcuts.h"
#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "platform/PaintedTransition.h"
#include "style/StyleKit.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const QColor systemBlue(0x0a, 0x84, 0xff), systemOrange(0xff, 0x9f, 0x0a), systemPurple(0xbf, 0x5a, 0xf2),
    systemGreen(0x30, 0xd1, 0x58), systemCyan(0x64, 0xd2, 0xff), systemPink(0xff, 0x37, 0x5f),
    systemTeal(0x40, 0xc8, 0xe0), systemMint(0x66, 0xd4, 0xcf), systemYellow(0xff, 0xd6, 0x0a),
    systemRed(0xff, 0x45, 0x3a);

QLabel *plain(const QString &text, const QFont &font, const QColor &colour, bool wrap = false)
{
    return SheetParts::plainText(text, font, colour, wrap);
}

// Tracking is extra space between letters in pixels, such as 0.8 for the What's New heading. At
// zero the style font's own spacing is left alone.
QFont grotesk(int pixelSize, QFont::Weight weight, double tracking = 0)
{
    QFont font = StyleKit::styleFont(pixelSize, weight);
    font.setPixelSize(pixelSize);
    if (tracking > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// The symbol and its tile are sized apart: a symbol of 14 in a tile of 28 for the What's New rows,
// 24 in 44 for the feature grid. The label has no parent until the caller puts it into a layout.
QLabel *iconTile(const QString &symbol, const QColor &colour, int symbolSize, int tile, int radius, qreal ratio)
{
    auto *icon = new QLabel;
    icon->setFixedSize(tile, tile);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(symbol, symbolSize, colour, ratio));
    icon->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,0.1);border-radius:%4px;")
                            .arg(colour.red())
                            .arg(colour.green())
                            .arg(colour.blue())
                            .arg(radius));
    return icon;
}

// One entry of the What's New lists or the feature grid. The symbol is a bare pointer that is not
// owned, so it should point to a string literal; it is read as Latin-1 where the tile is made.
// Entries are filled by position, so the order of the fields matters.
struct Highlight
{
    const char *symbol;
    QColor colour;
    QString title;
    QString description;
};

} // namespace

// Most widgets here start without a parent and are adopted once their layout reaches `root` or
// through scroll->setWidget. One left out of that tree would have no owner and would not be
// deleted with the sheet.
WelcomeView::WelcomeView(UserDefaults &defaults, bool forceWhatsNew, const QStringList &recentPaths, Actions actions,
                         QWidget *parent)
    : QWidget(parent)
    , m_model(defaults, forceWhatsNew, recentPaths)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("welcomeSheet"));
    setFixedWidth(WelcomeModel::sheetWidth);
    // The vertical policy makes sizeHint() an upper limit: a layout may squeeze the sheet in a
    // short window but does not stretch it past the shown height.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 24, 16);
    header->setSpacing(12);
    auto *icon = new QLabel;
    icon->setFixedSize(48, 48);
    icon->setPixmap(QApplication::windowIcon().pixmap(QSize(48, 48), devicePixelRatioF()));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plain(m_model.isFirstLaunch() ? tr("Welcome to tallowPress") : tr("Welcome Back"),
                            grotesk(20, QFont::Bold), StyleKit::styleTextPrimary()));
    titles->addWidget(plain(tr("Plain text, beautifully rendered"), StyleKit::pixelFont(12),
                            StyleKit::styleTextSecondary()));
    header->addLayout(titles);
    header->addStretch(1);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Built whether or not it is to show, because refreshWhatsNew only switches its visibility and
    // relies on it being there.
    m_whatsNew = buildWhatsNew();
    m_whatsNew->setVisible(m_model.showsWhatsNew());
    column->addWidget(m_whatsNew);
    if (m_model.isFirstLaunch())
        column->addWidget(buildFeatures());
    else if (!m_model.recentRows().isEmpty())
        column->addWidget(buildRecents());
    // Keeps the sections at the top when they are shorter than the visible area.
    column->addStretch(1);
    auto *scroll = new QScrollArea;
    m_scroll = scroll;
    scroll->setWidget(content);
    // The content takes the viewport's width, so descriptions wrap there and only the height can
    // overflow.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bar does not stop scrolling; the wheel still moves the content.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget turns this property on for its widget, so it has to be cleared after
    // that call. With viewport and content both unfilled, the background drawn in paintEvent shows
    // through.
    content->setAutoFillBackground(false);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 12, 24, 12);
    footer->setSpacing(12);
    for (const WelcomeModel::FooterButton &entry : m_model.footerButtons()) {
        auto *button = new QPushButton(entry.title);
        button->setMinimumHeight(40);
        button->setCursor(Qt::PointingHandCursor);
        const bool prominent = entry.isDefault;
        // Only matters for a returning user. On a first launch the tour is the default button and
        // gets the prominent look, which is tested first.
        const bool softAccent = !m_model.isFirstLaunch() && entry.button == WelcomeModel::Button::takeTheTour;
        button->setStyleSheet(
            prominent ? QStringLiteral("QPushButton{border:none;border-radius:8px;background:#a9c7ff;color:#003063;"
                                       "font-size:12px;font-weight:600;}")
            : softAccent
                ? QStringLiteral("QPushButton{border:none;border-radius:8px;background:rgba(169,199,255,0.18);"
                                 "color:#e3e2e6;font-size:12px;font-weight:500;}")
                : QStringLiteral("QPushButton{border:none;border-radius:8px;background:rgba(227,226,230,0.06);"
                                 "color:#c4c6d0;font-size:12px;font-weight:500;}"));
        if (entry.button == WelcomeModel::Button::userGuide)
            button->setIcon(Icons::pixmap(QStringLiteral("book"), 14, StyleKit::styleTextSecondary(),
                                          devicePixelRatioF()));
        if (entry.button == WelcomeModel::Button::takeTheTour)
            button->setIcon(Icons::pixmap(QStringLiteral("sparkles"), 14,
                                          prominent ? StyleKit::styleOnAccent() : StyleKit::styleTextPrimary(),
                                          devicePixelRatioF()));
        button->setDefault(entry.isDefault);
        // Inside a dialog push buttons are auto-default unless told otherwise, and one with the
        // focus would take over Return from the intended default.
        button->setAutoDefault(entry.isDefault);
        // Copied because `entry` refers into a list that is gone after the loop, while the click
        // handler lives as long as the button.
        const WelcomeModel::Button role = entry.button;
        connect(button, &QPushButton::clicked, this, [this, role] { press(role); });
        footer->addWidget(button, 1);
        // Keyed by role for footerButton(). A role occurs at most once in a footer, so no entry
        // replaces another.
        m_footer.insert(int(role), button);
    }

    auto *hint = plain(tr("Help > Show Welcome  \u00b7  Help > What's New"), StyleKit::pixelFont(10),
                       StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.5));
    hint->setAlignment(Qt::AlignCenter);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 12);
    root->setSpacing(0);
    root->addLayout(header);
    root->addWidget(scroll, 1);
    root->addLayout(footer);
    root->addWidget(hint);

    std::optional<WelcomeModel::Button> defaultRole;
    for (const auto &entry : m_model.footerButtons())
        if (entry.isDefault)
            defaultRole = entry.button;
    // The first handler just closes the sheet and stores no version, so What's New still counts as
    // unseen. The second does the same as a click on the default button, which is the tour on a
    // first launch and Continue otherwise.
    new SheetKeys(this, [this] { dismiss(); }, [this, defaultRole] {
        if (defaultRole)
            press(*defaultRole);
    });
    resizeToModel();
}

// Reports the height of the moment and not the model's final one, so a layout around the sheet
// follows each step of the animation.
QSize WelcomeView::sizeHint() const
{
    return {WelcomeModel::sheetWidth, m_shownHeight};
}

void WelcomeView::resizeToModel()
{
    // A running animation would set its own height again at its next step and undo the one set
    // below.
    if (m_heightAnimation)
        m_heightAnimation->stop();
    setShownHeight(m_model.sheetHeight());
}

void WelcomeView::setShownHeight(int height)
{
    // Never taller than the window: the scroll area gives way first.
    m_shownHeight = height;
    // The limit must change before the resize, which it bounds: growing from 440 to 640 with
    // resize() first would stop at 440. m_shownHeight is already set by now because
    // updateGeometry() can make a layout ask for sizeHint() again.
    setMaximumHeight(height);
    updateGeometry();
    resize(WelcomeModel::sheetWidth, height);
}

void WelcomeView::refreshWhatsNew()
{
    const bool shows = m_model.showsWhatsNew();
    // isVisibleTo(this) tells whether the section would show if the sheet did, so the comparison
    // also holds while the sheet is hidden. When nothing has changed, no animation is started.
    if (shows == m_whatsNew->isVisibleTo(this))
        return;
    // With the sheet off screen there is nothing to fade or ease, so the final state is set
    // directly.
    if (!isVisible()) {
        m_whatsNew->setVisible(shows);
        resizeToModel();
        return;
    }
    // The section comes or goes at once; the content as it was fades into
    // the new one while the sheet eases to its new height.
    if (m_contentFade)
        m_contentFade->finish();
    QWidget *viewport = m_scroll->viewport();
    // Taken before the section is switched, or the picture would already show the new content.
    const QPixmap before = PaintedTransition::capture(viewport);
    m_whatsNew->setVisible(shows);
    const QEasingCurve curve(QEasingCurve::InOutQuad);
    // The animation is made and connected once and then reused; connecting on each call would set
    // the height several times per step.
    if (!m_heightAnimation) {
        m_heightAnimation = new QVariantAnimation(this);
        connect(m_heightAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { setShownHeight(value.toInt()); });
    }
    m_heightAnimation->stop();
    m_heightAnimation->setDuration(whatsNewTransitionMs);
    m_heightAnimation->setEasingCurve(curve);
    // Starts from the height now shown, so a change in mid-animation goes on without a jump: if
    // the sheet is at 560 on its way from 640 to 440, the next run begins at 560.
    m_heightAnimation->setStartValue(m_shownHeight);
    m_heightAnimation->setEndValue(m_model.sheetHeight());
    m_heightAnimation->start();
    // The viewport's rectangle is mapped into the sheet's coordinates because the fade is laid
    // over the sheet.
    m_contentFade = PaintedTransition::fadeOut(this, QRect(viewport->mapTo(this, QPoint(0, 0)), viewport->size()),
                                               before, whatsNewTransitionMs, curve);
    // The viewport changes size while the height eases, so the fade is tied to it and not left at
    // its first rectangle.
    if (m_contentFade)
        m_contentFade->follow(viewport);
}

// Gives null for a role that this variant of the footer does not have, such as Get Started for a
// returning user.
QWidget *WelcomeView::footerButton(WelcomeModel::Button button) const
{
    return m_footer.value(int(button));
}

QWidget *WelcomeView::buildWhatsNew()
{
    const qreal ratio = devicePixelRatioF();
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(24, 16, 24, 0);
    // The version is filled in before the text is put in capitals, so for version 1.4 the heading
    // reads "WHAT'S NEW IN V1.4".
    heading->addWidget(plain(tr("What's New in v%1").arg(WelcomeModel::currentMajorMinorVersion()).toUpper(),
                             grotesk(12, QFont::DemiBold, 0.8), StyleKit::styleAccent()));
    heading->addStretch(1);
    auto *close = new QToolButton;
    close->setFixedSize(18, 18);
    close->setIcon(Icons::pixmap(QStringLiteral("xmark"), 9, StyleKit::styleTextSecondary(), ratio));
    close->setToolTip(tr("Close What's New"));
    close->setAccessibleName(tr("Close What's New"));
    close->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:9px;background:rgba(227,226,230,0.06);}"));
    // The model has to change first, since refreshWhatsNew compares its answer with what is on
    // screen. The close button works for a forced section too.
    connect(close, &QToolButton::clicked, this, [this] {
        m_model.markWhatsNewSeen();
        refreshWhatsNew();
    });
    m_whatsNewClose = close;
    heading->addWidget(close);
    column->addLayout(heading);

    // Returns a layout without a parent, which column->addLayout adopts together with its widgets.
    // Only the descriptions wrap; the tile is aligned to the top so that it stays beside the title
    // when a description takes several lines.
    const auto rows = [&](const QList<Highlight> &highlights) {
        auto *list = new QVBoxLayout;
        list->setContentsMargins(24, 0, 24, 0);
        list->setSpacing(10);
        for (const Highlight &h : highlights) {
            auto *row = new QHBoxLayout;
            row->setSpacing(12);
            row->addWidget(iconTile(QString::fromLatin1(h.symbol), h.colour, 14, 28, 6, ratio), 0, Qt::AlignTop);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(plain(h.title, grotesk(13, QFont::DemiBold), StyleKit::styleTextPrimary()));
            texts->addWidget(plain(h.description, StyleKit::pixelFont(11), StyleKit::styleTextSecondary(), true));
            row->addLayout(texts, 1);
            list->addLayout(row);
        }
        return list;
    };
    const QColor accent = StyleKit::styleAccent();
    const QColor pink = StyleKit::styleAccentSecondary();
    column->addLayout(rows({
        {"rectangle.stack.badge.person.crop", pink, tr("Ask Your Vault"),
         tr("Build a semantic index of your Markdown folder on this device. The AI retrieves the most relevant "
            "passages for each question and cites files as clickable links \u2014 with any connected provider.")},
        {"magnifyingglass", accent, tr("Concept Search in the Vault Sidebar"),
         tr("Type an idea and see a Related Ideas section surface files that talk about it \u2014 even when the exact "
            "words don't appear. Private, on-device, no API keys.")},
        {"textformat", accent, tr("Rendered Markdown in AI Chat"),
         tr("Assistant responses render with headings, code blocks, bullet lists, and clickable vault links. Toggle "
            "raw mode in the panel header if you want to see exactly what gets inserted into the editor.")},
        {"sparkles.rectangle.stack", accent, tr("Feature Tour"),
         tr("A guided spotlight walkthrough of every toolbar button and hidden gesture. Replay it anytime from Help "
            "\u2192 Take the Tour.")},
        {"bolt.fill", systemYellow, tr("Faster Live Preview"),
         tr("highlight.js cache, morphdom-based DOM diffing, and pipeline tuning keep the preview pane fast on long "
            "documents.")},
        {"tablecells", systemGreen, tr("Interactive Tables in Preview"),
         tr("CSV and TSV files render as sortable tables; non-text vault files open with their default application.")},
    }));
    auto *earlier = new QHBoxLayout;
    earlier->setContentsMargins(24, 14, 24, 0);
    earlier->addWidget(plain(tr("Earlier Highlights").toUpper(), grotesk(11, QFont::DemiBold, 0.7),
                             StyleKit::styleTextSecondary()));
    earlier->addStretch(1);
    column->addLayout(earlier);
    // The AI Workspace entry fills its %1 from CommandShortcuts, so the key is not written into
    // the translated text.
    column->addLayout(rows({
        {"play.rectangle.fill", accent, tr("Slides & Flash Cards"),
         tr("Play your document as slides or study with flash cards. Spaced repetition tracks what you know. Split "
            "by --- dividers, use ??? for Q&A.")},
        {"doc.text.magnifyingglass", systemOrange, tr("PDF Page Range Export"),
         tr("Export specific pages from your PDF \u2014 single pages, ranges, or comma-separated lists (e.g. 1-3, 5, "
            "7-9).")},
        {"mic", systemRed, tr("Voice Notes & Dictation"),
         tr("Record voice notes, transcribe with on-device speech recognition, or use live dictation to type by "
            "speaking.")},
        {"play.rectangle", accent, tr("Media Embeds"),
         tr("Embed audio, video, PDFs, CSV, RTF, and text files inline with ![[file]]. YouTube links auto-embed as "
            "cards.")},
        {"doc.badge.plus", systemGreen, tr("Custom Templates"),
         tr("Save any document as a reusable template. Your templates appear in the template picker and File > New "
            "from Template.")},
        {"bold", StyleKit::styleTextSecondary(), tr("Formatting Toolbar & Callouts"),
         tr("Quick formatting buttons (bold, italic, code, link, highlight) and a callout block dropdown right in the "
            "editor toolbar.")},
        {"sidebar.left", pink, tr("Resizable Sidebar & Vault Tools"),
         tr("Drag to resize the sidebar. Recent files, Save to Vault, Create Vault, and a redesigned toolbar.")},
        {"sparkles", pink, tr("AI Workspace"),
         tr("Chat with local or cloud AI models. Quick Actions (%1) for summarize, rewrite, and tone. Stream "
            "responses into the editor.")
             .arg(CommandShortcuts::text(ShortcutCommand::aiQuickActions))},
        {"folder.fill", accent, tr("File Vault & Knowledge Graph"),
         tr("Browse files, [[wikilinks]], hover previews, callouts, tags, backlinks, full-text search, and "
            "interactive knowledge graph.")},
        {"function", systemPurple, tr("Mermaid Diagrams & LaTeX Math"),
         tr("16 diagram types with live preview. KaTeX math for inline $...$ and block $$...$$ equations. Superscript "
            "and subscript.")},
        {"paintbrush.pointed.fill", systemOrange, tr("Themes & Hex Colors"),
         tr("Custom preview themes, inline hex color swatches in the editor, and Alt-click color picker.")},
    }));
    return section;
}

// Shown on a first launch in the place where a returning user sees the recent documents.
QWidget *WelcomeView::buildFeatures()
{
    const qreal ratio = devicePixelRatioF();
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    const QList<Highlight> cells = {
        {"doc.text.fill", systemBlue, tr("Markdown"), tr("Live preview")},
        {"square.and.arrow.up.fill", systemOrange, tr("Export"), tr("PDF, Word, HTML")},
        {"doc.badge.plus", systemPurple, tr("Templates"), tr("Quick start docs")},
        {"list.bullet.indent", systemGreen, tr("Outline"), tr("Navigate headings")},
        {"list.number", systemCyan, tr("TOC"), tr("Auto-generate")},
        {"rectangle.stack.badge.person.crop", StyleKit::styleAccentSecondary(), tr("Vault Chat"), tr("On-device RAG")},
        {"photo.on.rectangle", systemPink, tr("Images"), tr("Paste & drop")},
        {"paintbrush.fill", systemTeal, tr("Themes"), tr("Custom styling")},
        {"chart.bar.xaxis", systemMint, tr("Diagrams"), tr("Mermaid charts")},
    };
    for (int i = 0; i < cells.size(); ++i) {
        const Highlight &cell = cells.at(i);
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("welcomeFeatureCell"));
        // The selector names the box alone. A bare background rule would pass down to the labels
        // inside and tint them a second time.
        box->setStyleSheet(QStringLiteral("#welcomeFeatureCell{background:rgba(227,226,230,0.03);border-radius:10px;}"));
        auto *cellColumn = new QVBoxLayout(box);
        cellColumn->setContentsMargins(8, 12, 8, 12);
        cellColumn->setSpacing(8);
        cellColumn->addWidget(iconTile(QString::fromLatin1(cell.symbol), cell.colour, 24, 44, 10, ratio), 0,
                              Qt::AlignHCenter);
        auto *title = plain(cell.title, StyleKit::pixelFont(12, QFont::DemiBold), StyleKit::styleTextPrimary());
        title->setAlignment(Qt::AlignCenter);
        auto *description = plain(cell.description, StyleKit::pixelFont(10), StyleKit::styleTextSecondary());
        description->setAlignment(Qt::AlignCenter);
        cellColumn->addWidget(title);
        cellColumn->addWidget(description);
        // Fills the grid row by row, three to a row: index 5, Vault Chat, goes to row 5 / 3 = 1
        // and column 5 % 3 = 2. The nine cells make three full rows.
        layout->addWidget(box, i / 3, i % 3);
    }
    return grid;
}

// The constructor calls this only when there are rows, so the heading does not appear over an
// empty list.
QWidget *WelcomeView::buildRecents()
{
    const qreal ratio = devicePixelRatioF();
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(16, 12, 16, 0);
    column->setSpacing(8);
    auto *heading = plain(tr("Recent Documents").toUpper(), grotesk(12, QFont::DemiBold, 0.8),
                          StyleKit::styleTextSecondary());
    heading->setContentsMargins(8, 0, 8, 0);
    column->addWidget(heading);
    for (const WelcomeModel::RecentRow &recent : m_model.recentRows()) {
        auto *row = new QPushButton;
        row->setCursor(Qt::PointingHandCursor);
        row->setAccessibleName(recent.name);
        // Qt shows a tool tip that looks like HTML as rich text, so the path, which comes from
        // outside, goes through plainToolTip.
        row->setToolTip(plainToolTip(recent.path));
        row->setStyleSheet(QStringLiteral("QPushButton{border:none;border-radius:8px;background:transparent;text-align:left;}"
                                          "QPushButton:hover{background:rgba(227,226,230,0.05);}"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 10, 12, 10);
        line->setSpacing(12);
        auto *icon = new QLabel;
        icon->setFixedWidth(32);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(Icons::pixmap(QStringLiteral("doc.text.fill"), 20, systemBlue, ratio));
        // The labels let the mouse through, here and below, so that the whole row acts as one
        // button.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = plain(recent.name, StyleKit::pixelFont(13, QFont::Medium), StyleKit::styleTextPrimary());
        // Cutting in the middle keeps both ends of the folder path readable. Of the sheet's 460
        // pixels, 360 remain for the text after margins of 32 and 24, the icon's 32 and the gap of
        // 12, so a limit of 300 fits. The measuring font must be the label's font.
        auto *folder = plain(QFontMetrics(StyleKit::pixelFont(11)).elidedText(recent.folder, Qt::ElideMiddle, 300),
                             StyleKit::pixelFont(11), StyleKit::styleTextSecondary());
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        folder->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(name);
        texts->addWidget(folder);
        line->addLayout(texts, 1);
        // A push button takes its size hint from its own text and icon, both empty here, and not
        // from the layout inside it. Without this minimum the row would be too low for its two
        // lines.
        row->setMinimumHeight(56);
        const QString path = recent.path;
        // Opening a recent document stores no version, so What's New still counts as unseen
        // afterwards. The path is captured by value because `recent` ends with the loop.
        connect(row, &QPushButton::clicked, this, [this, path] {
            if (m_actions.openRecentDocument)
                m_actions.openRecentDocument(path);
            dismiss();
        });
        column->addWidget(row);
        ++m_recentRows;
    }
    return section;
}

// Carries out a footer button's role. The model is updated first, then the callbacks run or are
// scheduled, and dismiss() comes last. Each callback may be unset and is tested before it is
// called.
void WelcomeView::press(WelcomeModel::Button button)
{
    using B = WelcomeModel::Button;
    // The timers need a context that outlives the sheet. With `this` they would be cancelled when
    // the sheet is deleted, before a delayed guide or tour could start.
    QObject *context = m_actions.context ? m_actions.context : qApp;
    const auto startTourLater = [&](bool firstLaunch) {
        // Copied out of m_actions, which is gone with the sheet by the time the timer fires.
        auto start = m_actions.startTour;
        QTimer::singleShot(tourDelayMs, context, [start, firstLaunch] {
            if (start)
                start(firstLaunch);
        });
    };
    const auto openGuideOnce = [&] {
        if (!m_model.isFirstLaunch())
            return;
        // Only the first first-launch page opens the guide by itself.
        WelcomeModel &model = m_model;
        if (!model.takeAutoOpenGuide())
            return;
        // Called at once and not after the delay, so the receiver knows of the guide before it
        // opens. The model has recorded the guide as opened by this point too, not when the timer
        // fires.
        if (m_actions.userGuideComing)
            m_actions.userGuideComing();
        auto open = m_actions.openUserGuide;
        QTimer::singleShot(guideDelayMs, context, [open] {
            if (open)
                open();
        });
    };
    switch (button) {
    case B::userGuide:
        // Opening the guide by hand uses up its automatic opening, so a later Get Started does not
        // open it again. This is the one footer button that stores no version.
        m_model.noteGuideOpened();
        if (m_actions.openUserGuide)
            m_actions.openUserGuide();
        dismiss();
        break;
    case B::takeTheTour:
        m_model.storeVersion();
        // On a first launch, choosing the tour also counts as getting started, so it runs the same
        // callback and guide step as Get Started before the tour is scheduled.
        if (m_model.isFirstLaunch()) {
            if (m_actions.onGetStarted)
                m_actions.onGetStarted();
            openGuideOnce();
        }
        // isFirstLaunch() was fixed when the model was made, so whatever onGetStarted stores
        // cannot change the value passed on here.
        startTourLater(m_model.isFirstLaunch());
        dismiss();
        break;
    case B::getStarted:
        m_model.storeVersion();
        if (m_actions.onGetStarted)
            m_actions.onGetStarted();
        openGuideOnce();
        dismiss();
        break;
    case B::newDocument:
        m_model.storeVersion();
        if (m_actions.newDocument)
            m_actions.newDocument();
        dismiss();
        break;
    case B::continueButton:
        m_model.storeVersion();
        dismiss();
        break;
    }
}

// Hides the sheet at once but leaves its deletion to the event loop, because this runs inside the
// click handler of one of the sheet's own buttons, which must outlive the call.
void WelcomeView::dismiss()
{
    hide();
    deleteLater();
}

void WelcomeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), StyleKit::styleBackground());
}
