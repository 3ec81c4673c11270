/*
 * Builds the fixed-size settings window: a sidebar of tab buttons beside a scroll area that holds
 * one page at a time. A click only writes the setting; followStoredTab then compares the stored
 * tab with m_currentTab and calls showPage when they differ. showPage has makePage create the new
 * page and deletes the old one with its holder. The factories for the themes and AI pages may
 * arrive after construction, and then the page on show is built again if it is theirs.
 */
#include "settings/SettingsView.h"

#include "platform/Icons.h"
#include "platform/UserDefaults.h"
#include "settings/ExportSettingsPageModel.h"
#include "settings/ExportSettingsView.h"
#include "settings/GeneralSettingsModel.h"
#include "settings/GeneralSettingsView.h"
#include "settings/SettingsContainers.h"
#include "style/StyleKit.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// One tab of the sidebar: symbol and title, accent-coloured on a faint accent
// fill while current; its whole rectangle takes the click.
class SettingsTabButton : public QAbstractButton
{
public:
    SettingsTabButton(SettingsTab tab, QWidget *parent)
        : QAbstractButton(parent)
        , m_tab(tab)
    {
        setText(SettingsTabs::title(tab));
        setAccessibleName(text());
        // A checkable button flips its own state before clicked goes out, so a click on the
        // current tab arrives unchecked and followStoredTab has to check it again.
        setCheckable(true);
        // Focus comes by the Tab key only; a mouse click leaves it where it was.
        setFocusPolicy(Qt::TabFocus);
        QFont font = StyleKit::styleFont(14);
        // Sets the size in pixels whatever unit styleFont used; sizeHint then measures this font.
        font.setPixelSize(14);
        setFont(font);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        // 126 is the sidebar's 150 less its two margins of 12. The line counts as at least 20
        // high: a font 17 high gives 36, one 24 high gives 40.
        return {126, qMax(20, fontMetrics().height()) + 16};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = isChecked() ? StyleKit::styleAccent() : StyleKit::styleTextSecondary();
        if (isChecked()) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(path, StyleKit::withAlpha(StyleKit::styleAccent(), 0.12));
        }
        const int iconSize = 14;
        const QRect iconFrame(12, 0, 20, height());
        const QPixmap symbol =
            Icons::pixmap(SettingsTabs::symbol(m_tab), iconSize, colour, devicePixelRatioF());
        // The frame covers x 12 to 31 and its integer centre is 21, so the added 1 puts the icon
        // at 15 to 28, with three pixels free on both sides.
        painter.drawPixmap(QRect(iconFrame.center().x() - iconSize / 2 + 1, (height() - iconSize) / 2, iconSize,
                                 iconSize),
                           symbol);
        painter.setPen(colour);
        painter.setFont(font());
        // The frame's last pixel is 31, so the title starts at 40 and stops 12 before the right
        // edge.
        painter.drawText(rect().adjusted(iconFrame.right() + 9, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
        // The ring of a tab reached by Tab is the program's own (FocusMark),
        // as for every control.
    }

private:
    SettingsTab m_tab;
};

QWidget *placeholderPage(const QString &text)
{
    return settingsLabel(text, 13, QFont::Normal, StyleKit::styleTextSecondary());
}

} // namespace

// The buttons have to exist before the first showPage, which checks them through tabButton. The
// defaults are kept by reference and must outlive the window.
SettingsView::SettingsView(UserDefaults &defaults, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_defaults(defaults)
{
    // Closing hides the window; it never ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Settings"));
    setFixedSize(windowWidth, windowHeight);

    auto *sidebar = new QWidget(this);
    sidebar->setFixedWidth(150);
    // A plain child widget paints no background of its own; this makes it fill itself with the
    // Window colour set below.
    sidebar->setAutoFillBackground(true);
    QPalette sidebarPalette = sidebar->palette();
    sidebarPalette.setColor(QPalette::Window, StyleKit::styleSurfaceLow());
    sidebar->setPalette(sidebarPalette);
    auto *buttons = new QVBoxLayout(sidebar);
    buttons->setContentsMargins(12, 12, 12, 12);
    buttons->setSpacing(2);
    for (SettingsTab tab : allCases<SettingsTab>()) {
        auto *button = new SettingsTabButton(tab, sidebar);
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            selectTab(tab);
            // A click never unchecks the current tab.
            followStoredTab();
        });
        buttons->addWidget(button);
        // The list is filled in allCases order, which tabButton relies on to find a button by
        // position.
        m_tabButtons.append(button);
    }
    buttons->addStretch(1);

    m_content = new QScrollArea(this);
    // The page takes the viewport's width and scrolls by height alone, which is why the horizontal
    // bar can stay off.
    m_content->setWidgetResizable(true);
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setAutoFillBackground(true);
    QPalette contentPalette = m_content->palette();
    contentPalette.setColor(QPalette::Window, StyleKit::styleBackground());
    m_content->setPalette(contentPalette);
    // The viewport covers the scroll area's inside, so it needs the fill and palette as well.
    m_content->viewport()->setAutoFillBackground(true);
    m_content->viewport()->setPalette(contentPalette);

    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(sidebar);
    root->addWidget(m_content, 1);

    // Set directly rather than through followStoredTab: m_currentTab starts as General, so a
    // stored General would look unchanged and no page would be built.
    m_currentTab = SettingsTabs::current(m_defaults.stringValue(SettingsTabs::selectedTabKey));
    showPage();
    connect(&m_defaults, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == SettingsTabs::selectedTabKey)
            followStoredTab();
    });
}

void SettingsView::setThemesPageFactory(PageFactory factory)
{
    // A factory that comes while its tab is on show replaces the note at once; otherwise it is
    // first used at the next switch to that tab.
    m_themesPage = std::move(factory);
    if (m_currentTab == SettingsTab::themes)
        showPage();
}

void SettingsView::setAIPageFactory(PageFactory factory)
{
    m_aiPage = std::move(factory);
    if (m_currentTab == SettingsTab::ai)
        showPage();
}

void SettingsView::selectTab(SettingsTab tab)
{
    // m_currentTab is left alone here; it follows once followStoredTab reads the setting back.
    m_defaults.setValue(SettingsTabs::selectedTabKey, toRaw(tab));
}

QAbstractButton *SettingsView::tabButton(SettingsTab tab) const
{
    const auto cases = allCases<SettingsTab>();
    const auto index = std::find(cases.begin(), cases.end(), tab) - cases.begin();
    // value() returns null for an index outside the list instead of failing.
    return m_tabButtons.value(int(index));
}

void SettingsView::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window as it does a preferences window anywhere; it
    // only arrives here when the focused field (an open list, a menu) left it
    // alone. Closing hides the window, so an open theme editor keeps its edits.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Runs after a click and on the change signal. Whichever call comes first switches the page; the
// other finds no difference and only sets the check marks, so the page is not built twice.
void SettingsView::followStoredTab()
{
    const SettingsTab stored = SettingsTabs::current(m_defaults.stringValue(SettingsTabs::selectedTabKey));
    if (stored != m_currentTab) {
        m_currentTab = stored;
        showPage();
    } else {
        for (SettingsTab tab : allCases<SettingsTab>())
            tabButton(tab)->setChecked(tab == m_currentTab);
    }
}

void SettingsView::showPage()
{
    // setChecked does not emit clicked, so this cannot start the click handler again.
    for (SettingsTab tab : allCases<SettingsTab>())
        tabButton(tab)->setChecked(tab == m_currentTab);

    // Only the current page exists; a switch starts the new one afresh.
    auto *padded = new QWidget;
    padded->setAutoFillBackground(false);
    auto *padding = new QVBoxLayout(padded);
    padding->setContentsMargins(24, 24, 24, 24);
    m_page = makePage(m_currentTab);
    padding->addWidget(m_page);
    // The stretch keeps a short page at the top. General and Export go without it and get the
    // spare height themselves.
    if (m_currentTab != SettingsTab::general && m_currentTab != SettingsTab::exportTab)
        padding->addStretch(1);
    // takeWidget hands the old holder over to the caller, and deleting it also deletes the old
    // page and its model. The first call gets null, which delete accepts.
    delete m_content->takeWidget();
    m_content->setWidget(padded);
}

// Returns a page without a parent; the layout in showPage gives it one. A page factory must return
// a new widget at each call, because showPage deletes the page at the next switch.
QWidget *SettingsView::makePage(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::general: {
        auto *model = new GeneralSettingsModel(m_defaults);
        auto *page = new GeneralSettingsView(*model);
        // The page refers to the model, so the model is made first and then becomes the page's
        // child, to be destroyed along with it.
        model->setParent(page);
        return page;
    }
    case SettingsTab::exportTab: {
        auto *model = new ExportSettingsPageModel(m_defaults);
        auto *page = new ExportSettingsView(*model);
        model->setParent(page);
        return page;
    }
    case SettingsTab::themes:
        return m_themesPage ? m_themesPage() : placeholderPage(tr("Document themes are picked from the theme menu of the preview bar."));
    case SettingsTab::ai:
        return m_aiPage ? m_aiPage() : placeholderPage(tr("AI connection settings are not available in this version."));
    }
    return nullptr;
}
