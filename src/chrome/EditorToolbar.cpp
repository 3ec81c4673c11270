/*
 * Builds the editor pane's row of buttons and menus and keeps it in step with the inputs, actions
 * and voice recorder handed to it. Changed inputs and recorder signals lead to refresh(), which
 * updates the controls in place or, when the set of controls or the voice state differs from what
 * was built, calls rebuild(). New actions go to rebuild() directly, and it ends in refresh() to
 * give the new controls their state. Clicks call the stored actions and change no input here; the
 * new state shows once setInputs() delivers it. fitControls() hides controls when the pane is too
 * narrow.
 */
#include "chrome/EditorToolbar.h"

#include "chrome/ChromeStyle.h"
#include "chrome/EditorBarMenus.h"
#include "chrome/PaneBarMenuButton.h"
#include "chrome/ToolbarMenus.h"
#include "editor/EditorThemeMenu.h"
#include "platform/Icons.h"
#include "platform/OutsideText.h"
#include "style/PaneBarFitting.h"
#include "style/PaneToolbarButton.h"
#include "style/StyleKit.h"
#include "voice/VoiceRecorder.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

using EditorToolbarRules::Child;
using EditorToolbarRules::VoiceControl;

namespace {

// The desktop's red for a control that is recording.
const QColor recordingRed(255, 69, 58);

// The picture is drawn with the text colour and pixel ratio in force at the call, so a menu entry
// keeps them until its menu is built again.
QIcon menuIcon(const QString &symbol, const QWidget *widget)
{
    return QIcon(Icons::pixmap(symbol, 14, StyleKit::styleTextSecondary(), widget->devicePixelRatioF()));
}

// The thin vertical line that opens the insert group.
class BarDivider : public QWidget
{
public:
    explicit BarDivider(QWidget *parent)
        : QWidget(parent)
    {
        // The line painted below is one pixel wide at x = 1, so one clear pixel remains on both
        // sides of it.
        setFixedSize(3, 16);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(1, 0, 1, height()), StyleKit::styleBorder());
    }
};

} // namespace

EditorToolbar::EditorToolbar(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_row(new QHBoxLayout(this))
{
    ChromeStyle::setUpPaneBar(*this, *m_row, barHeight, 2);
    // The row is filled before the first inputs arrive, with the defaults of m_inputs. No recorder
    // is set yet, so the voice control, if shown, is the menu.
    rebuild();
}

EditorToolbar::~EditorToolbar() = default;

void EditorToolbar::setInputs(const Inputs &inputs)
{
    // Equal inputs leave the controls untouched, so callers may pass the whole set after any
    // change of theirs.
    if (m_inputs == inputs)
        return;
    m_inputs = inputs;
    refresh();
}

void EditorToolbar::setActions(Actions actions)
{
    // The button handlers look their action up in m_actions when clicked, so they use the new
    // functions at once. The row is still rebuilt, because an action that became set or empty
    // changes presence() and with it the choice of controls.
    m_actions = std::move(actions);
    rebuild();
}

void EditorToolbar::setVoiceRecorder(VoiceRecorder *recorder)
{
    if (m_recorder == recorder)
        return;
    // Without this the previous recorder, if it lives on, would keep refreshing a bar that no
    // longer shows its state.
    if (m_recorder)
        disconnect(m_recorder, nullptr, this, nullptr);
    m_recorder = recorder;
    // The queued refresh runs from the event loop, when the recorder is gone and m_recorder reads
    // as null, so presence() no longer counts it. A null recorder connects nothing and goes
    // straight to the refresh below.
    if (recorder) {
        connect(recorder, &VoiceRecorder::isRecordingChanged, this, &EditorToolbar::refresh);
        connect(recorder, &VoiceRecorder::isTranscribingChanged, this, &EditorToolbar::refresh);
        // A recorder that goes with its window takes its controls with it.
        connect(recorder, &QObject::destroyed, this, &EditorToolbar::refresh, Qt::QueuedConnection);
    }
    refresh();
}

EditorToolbarRules::Presence EditorToolbar::presence() const
{
    // An action counts as present when its function is not empty. The result depends on current
    // members alone, so refresh() can work out the list of controls again and compare it with the
    // one built.
    EditorToolbarRules::Presence p;
    p.isSidebarVisible = m_inputs.isSidebarVisible;
    p.hasToggleVault = bool(m_actions.onToggleVault);
    p.hasToggleAI = bool(m_actions.onToggleAI);
    p.hasInsertMarkdown = bool(m_actions.onInsertMarkdown);
    p.hasRecordVoice = bool(m_actions.onRecordVoice);
    p.hasVoiceRecorder = !m_recorder.isNull();
    p.hasAIAction = bool(m_actions.onAIAction);
    p.hasPresentationMode = bool(m_actions.onPresentationMode);
    p.hasToggleMaximize = bool(m_actions.onToggleMaximize);
    return p;
}

VoiceControl EditorToolbar::currentVoiceControl() const
{
    // Without a recorder there is no recording to stop, so the control is the menu that starts
    // one. The null test has to come first, since the recorder can be destroyed before this bar.
    return m_recorder ? EditorToolbarRules::voiceControl(m_recorder->isRecording(), m_recorder->isTranscribing())
                      : VoiceControl::menu;
}

// Discards the row and builds it anew in the order of EditorToolbarRules::children(). Pointers to
// controls that are not in that list stay null, which refresh() relies on.
void EditorToolbar::rebuild()
{
    // A rebuild can run inside a click of one of these controls (the vault
    // button opening the side column hides itself): they go later.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        // The stretch is an item without a widget. takeAt() hands over the layout item, which is
        // deleted here, while the widget is still a child of the bar; it is hidden now because
        // deleteLater() leaves it alive until the event loop runs.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old widgets are about to be deleted, and a control missing from the new row would
    // otherwise leave a dangling pointer for refresh() and fitControls() to use.
    m_vault = m_aiWorkspace = m_outline = m_lineNumbers = nullptr;
    m_voiceButton = m_aiQuickAction = m_find = m_maximize = nullptr;
    m_fontSize = m_theme = m_callouts = m_voiceMenu = m_presentation = nullptr;
    m_fontPicker = nullptr;
    m_insertDivider = nullptr;
    m_insertMenu = nullptr;
    m_formatting.clear();
    // The new theme menu starts empty, even if the theme is the one the old menu was filled for.
    m_themeMenuFilled = false;

    m_shown = EditorToolbarRules::children(presence());
    // This and m_shown have to be stored before the refresh() at the end. With the old values
    // refresh() would still see a difference and call rebuild() again, without end.
    m_builtVoiceControl = currentVoiceControl();
    const QColor accent = StyleKit::styleAccent();
    const QColor idle = StyleKit::styleIconMuted();
    const QColor label = StyleKit::styleTextSecondary();
    // Appends to the end of the row, so the order of the cases as they are visited is the order on
    // screen. The bar is the parent and owns the button.
    const auto button = [&](const QString &symbol, const QString &help, std::function<void()> action) {
        auto *b = new PaneToolbarButton(symbol, false, accent, idle, help, std::move(action), this);
        m_row->addWidget(b);
        return b;
    };
    const auto menuButton = [&](const QString &help) {
        auto *m = new PaneBarMenuButton(help, this);
        m_row->addWidget(m);
        return m;
    };

    for (Child child : std::as_const(m_shown)) {
        switch (child) {
        case Child::vault:
            m_vault = button(QStringLiteral("folder"), EditorToolbarRules::vaultHelp(), [this] {
                if (m_actions.onToggleVault)
                    m_actions.onToggleVault();
            });
            break;
        case Child::aiWorkspace:
            m_aiWorkspace = button(QStringLiteral("bubble.left.and.text.bubble.right"),
                                   EditorToolbarRules::aiWorkspaceHelp(), [this] {
                                       if (m_actions.onToggleAI)
                                           m_actions.onToggleAI();
                                   });
            break;
        case Child::outline:
            // Asks for the opposite of the current input but does not flip it here; the button
            // lights up when setInputs() brings the new value. The help is left empty because
            // refresh() sets a tooltip that depends on the state.
            m_outline = button(QStringLiteral("list.bullet.indent"), {}, [this] {
                if (m_actions.setShowOutlineSidebar)
                    m_actions.setShowOutlineSidebar(!m_inputs.showOutlineSidebar);
            });
            break;
        case Child::lineNumbers:
            m_lineNumbers = button(QStringLiteral("list.number"), {}, [this] {
                if (m_actions.setShowLineNumbers)
                    m_actions.setShowLineNumbers(!m_inputs.showLineNumbers);
            });
            break;
        case Child::fontSize: {
            m_fontSize = menuButton({});
            m_fontSize->setLabelText(QStringLiteral("AA"), ChromeStyle::systemFont(11, QFont::Medium), label);
            QMenu *menu = m_fontSize->popup();
            const auto set = [this](double size) {
                if (m_actions.setFontSize)
                    m_actions.setFontSize(size);
            };
            // The size is read when the entry is triggered, not when the menu is built. At 14 the
            // action receives 15; a second step reaches 16 only if setInputs() has delivered the
            // 15 by then.
            connect(menu->addAction(EditorFontSizeMenu::increaseTitle()), &QAction::triggered, this,
                    [this, set] { set(EditorFontSizeMenu::increased(m_inputs.fontSize)); });
            connect(menu->addAction(EditorFontSizeMenu::decreaseTitle()), &QAction::triggered, this,
                    [this, set] { set(EditorFontSizeMenu::decreased(m_inputs.fontSize)); });
            menu->addSeparator();
            connect(menu->addAction(QStringLiteral("Reset to Default")), &QAction::triggered, this,
                    [set] { set(EditorFontSizeMenu::defaultSize); });
            menu->addSeparator();
            for (int preset : EditorFontSizeMenu::presets)
                connect(menu->addAction(EditorFontSizeMenu::presetTitle(preset)), &QAction::triggered, this,
                        [set, preset] { set(preset); });
            break;
        }
        case Child::fontFamily:
            m_fontPicker = new EditorFontPicker(m_inputs.editorFontFamily, [this](const QString &family) {
                if (m_actions.setEditorFontFamily)
                    m_actions.setEditorFontFamily(family);
            }, this);
            m_row->addWidget(m_fontPicker);
            break;
        case Child::editorTheme:
            m_theme = menuButton({});
            // refresh() already fills this menu when the theme changes; opening it asks again,
            // which returns at once if the entries match the current theme.
            connect(m_theme->popup(), &QMenu::aboutToShow, this, &EditorToolbar::fillThemeMenu);
            break;
        case Child::insertGroup: {
            m_insertDivider = new BarDivider(this);
            m_row->addWidget(m_insertDivider);
            m_insertMenu = new MarkdownInsertMenu(this);
            m_row->addWidget(m_insertMenu);
            m_callouts = menuButton(EditorBarMenus::calloutTooltip);
            m_callouts->setSymbol(QStringLiteral("exclamationmark.bubble"), label);
            for (const auto &item : EditorBarMenus::callouts()) {
                // The slot outlives the loop, so it captures its own copy of the value.
                const MarkdownInsertItem value = item.value;
                connect(m_callouts->popup()->addAction(mnemonicSafe(item.text)), &QAction::triggered, this, [this, value] {
                    if (m_actions.onInsertMarkdown)
                        m_actions.onInsertMarkdown(value);
                });
            }
            break;
        }
        case Child::voice:
            // The menu starts a recording; in the other states a single button takes its place.
            // refresh() never updates that button, so a change of state has to go through a
            // rebuild.
            if (m_builtVoiceControl == VoiceControl::menu) {
                m_voiceMenu = menuButton(EditorBarMenus::voiceTooltip);
                m_voiceMenu->setSymbol(QStringLiteral("mic"), label);
                for (const auto &item : EditorBarMenus::voiceItems()) {
                    // A separator row carries voiceNote as a filler value. Taken for an entry, it
                    // would be a blank line that starts a voice note.
                    if (item.isSeparator) {
                        m_voiceMenu->popup()->addSeparator();
                        continue;
                    }
                    const VoiceRecordingMode mode = item.value;
                    // A single & in an action's text marks a mnemonic and is not drawn, which
                    // would spoil "Record & Transcribe"; hence mnemonicSafe.
                    QAction *action = m_voiceMenu->popup()->addAction(menuIcon(item.symbol, this), mnemonicSafe(item.text));
                    connect(action, &QAction::triggered, this, [this, mode] {
                        if (m_actions.onRecordVoice)
                            m_actions.onRecordVoice(mode);
                    });
                }
            } else {
                m_voiceButton = new PaneToolbarButton(EditorToolbarRules::voiceButtonSymbol(m_builtVoiceControl), true,
                                                      recordingRed, idle,
                                                      EditorToolbarRules::voiceButtonHelp(m_builtVoiceControl),
                                                      [this] { voiceButtonClicked(); }, this);
                m_row->addWidget(m_voiceButton);
            }
            break;
        case Child::formatting:
            for (const auto &format : EditorToolbarRules::formattingButtons()) {
                const MarkdownInsertItem item = format.item;
                // Kept in row order, which fitControls() walks backwards.
                m_formatting << button(format.symbol, format.help, [this, item] {
                    if (m_actions.onInsertMarkdown)
                        m_actions.onInsertMarkdown(item);
                });
            }
            break;
        case Child::flexibleSpace:
            // Takes up the spare width, so the controls added after it sit at the right end. It is
            // the one item in the row without a widget.
            m_row->addStretch(1);
            break;
        case Child::aiQuickAction:
            m_aiQuickAction = button(QStringLiteral("sparkles"), {}, [this] {
                if (m_actions.onAIAction)
                    m_actions.onAIAction();
            });
            break;
        case Child::presentation:
            m_presentation = menuButton(EditorBarMenus::presentationTooltip);
            m_presentation->setSymbol(QStringLiteral("play.rectangle.fill"), label);
            for (const auto &item : EditorBarMenus::presentationItems()) {
                const PlayMode mode = item.value;
                QAction *action = m_presentation->popup()->addAction(menuIcon(item.symbol, this), mnemonicSafe(item.text));
                connect(action, &QAction::triggered, this, [this, mode] {
                    if (m_actions.onPresentationMode)
                        m_actions.onPresentationMode(mode);
                });
            }
            break;
        case Child::find:
            m_find = button(QStringLiteral("magnifyingglass"), EditorToolbarRules::findHelp(), [this] {
                if (m_actions.toggleFind)
                    m_actions.toggleFind();
            });
            break;
        case Child::maximize:
            // Symbol and help both depend on isMaximized and are filled in by refresh().
            m_maximize = button({}, {}, [this] {
                if (m_actions.onToggleMaximize)
                    m_actions.onToggleMaximize();
            });
            break;
        }
    }
    refresh();
    m_fitter.fitOnceLaidOut();
}

void EditorToolbar::fitControls()
{
    using PaneBarFitting::Fit;
    // In a pane too narrow for the whole bar the controls the user needs least
    // give way, one at a time: the formatting buttons (each has its key and
    // the insert menu has them all), the snippet menus, voice, presentation,
    // the AI action, then the font and theme menus and the outline and line
    // number switches. The side-column toggles, find and maximise stay. All
    // come back as the pane widens; nothing is drawn over anything else.
    QList<QWidget *> controls;
    // The loop below fills controls and bar.controls in step, so an index into one is valid for
    // the other and for the result of fit(). Hidden widgets are still items of the layout and are
    // measured again, which lets them return when the pane widens.
    PaneBarFitting::Bar bar = PaneBarFitting::barFor(*m_row);
    for (int i = 0; i < m_row->count(); ++i) {
        QWidget *control = m_row->itemAt(i)->widget();
        if (!control) {
            // The stretch between the groups: count a gap for it.
            bar.fixedWidth += bar.spacing;
            continue;
        }
        controls << control;
        bar.controls << PaneBarFitting::Control{PaneBarFitting::preferredWidth(*control), 0};
    }

    // Controls added earlier give way earlier. The formatting buttons are added from the last to
    // the first, so the row shrinks from its end; vault, AI workspace and maximise come at the
    // very end of the order, and find is not in it.
    PaneBarFitting::GiveWayOrder order(controls);
    for (auto it = m_formatting.crbegin(); it != m_formatting.crend(); ++it)
        order.add(*it, Fit::hidden);
    order.add({m_callouts, m_insertMenu, m_insertDivider, m_voiceMenu, m_presentation, m_aiQuickAction, m_fontPicker,
               m_theme, m_fontSize, m_lineNumbers, m_outline, m_aiWorkspace, m_vault, m_maximize},
              Fit::hidden);

    // When the insert group was not built its pointers are null. The controls list holds no null,
    // so indexOf() gives -1, and the test below keeps that from being used as an index into fits.
    QList<Fit> fits = PaneBarFitting::fit(bar, order.steps(), width());
    // The divider opens the insert group: it goes with the group's menu.
    if (const qsizetype divider = controls.indexOf(m_insertDivider), insert = controls.indexOf(m_insertMenu);
        divider >= 0 && insert >= 0 && fits[insert] == Fit::hidden)
        fits[divider] = Fit::hidden;
    for (qsizetype i = 0; i < controls.size(); ++i)
        controls[i]->setVisible(fits[i] != Fit::hidden);
}

void EditorToolbar::refresh()
{
    // Controls come and go with the actions, the side column and the
    // recorder's state; everything else is updated in place.
    if (EditorToolbarRules::children(presence()) != m_shown
        || (m_shown.contains(Child::voice) && currentVoiceControl() != m_builtVoiceControl)) {
        // The rebuild has already run refresh() on the new controls, so nothing is left to update
        // here.
        rebuild();
        return;
    }
    // From here on a null pointer means that the control is not part of the current row.
    if (m_outline) {
        m_outline->setActive(m_inputs.showOutlineSidebar);
        m_outline->setToolTip(EditorToolbarRules::outlineHelp(m_inputs.showOutlineSidebar));
    }
    if (m_lineNumbers) {
        m_lineNumbers->setActive(m_inputs.showLineNumbers);
        m_lineNumbers->setToolTip(EditorToolbarRules::lineNumbersHelp(m_inputs.showLineNumbers));
    }
    if (m_fontSize)
        m_fontSize->setToolTip(EditorFontSizeMenu::tooltip(m_inputs.fontSize));
    if (m_fontPicker)
        m_fontPicker->setSelection(m_inputs.editorFontFamily);
    if (m_theme) {
        m_theme->setSymbol(EditorThemeMenu::labelSymbol(m_inputs.editorTheme), StyleKit::styleTextSecondary());
        m_theme->setToolTip(EditorThemeMenu::tooltip(m_inputs.editorTheme));
        // The flag is needed beside the theme: right after a rebuild the menu is empty although
        // m_themeMenuFilledFor may equal the current theme.
        if (!m_themeMenuFilled || m_themeMenuFilledFor != m_inputs.editorTheme)
            fillThemeMenu();
    }
    if (m_aiQuickAction)
        m_aiQuickAction->setToolTip(EditorToolbarRules::aiQuickActionHelp(m_inputs.hasSelection));
    if (m_find)
        m_find->setActive(m_inputs.showSearchBar);
    if (m_maximize) {
        m_maximize->setIconName(EditorToolbarRules::maximizeSymbol(m_inputs.isMaximized));
        m_maximize->setToolTip(EditorToolbarRules::maximizeHelp(m_inputs.isMaximized));
    }
}

// Fills the theme menu for the current theme, or does nothing if that has been done. Both
// refresh() and the opening menu call it, in either order.
void EditorToolbar::fillThemeMenu()
{
    if (!m_theme)
        return;
    QMenu *menu = m_theme->popup();
    if (m_themeMenuFilled && m_themeMenuFilledFor == m_inputs.editorTheme)
        return;
    // Deletes the old entries together with their connections; without it a change of theme would
    // append a second set.
    menu->clear();
    using Kind = EditorThemeMenuEntry::Kind;
    for (const EditorThemeMenuEntry &entry : EditorThemeMenu::entries(m_inputs.editorTheme)) {
        // The continue statements go on to the next entry of the loop, while break leaves just the
        // switch and reaches the code that adds a clickable entry.
        switch (entry.kind) {
        case Kind::separator:
            menu->addSeparator();
            continue;
        case Kind::section:
            menu->addSection(entry.title);
            continue;
        case Kind::system:
        case Kind::theme:
            break;
        }
        // The current theme carries a check mark at the trailing edge, where
        // a checkable entry would put a box over the row's symbol.
        QString text = mnemonicSafe(entry.title);
        // QMenu draws the text after a tab in its shortcut column. The mark is added after
        // mnemonicSafe, which sees the title alone.
        if (entry.isChecked)
            text += QStringLiteral("\t✓");
        QAction *action = entry.kind == Kind::system
            ? menu->addAction(menuIcon(QStringLiteral("circle.lefthalf.filled"), this), text)
            : menu->addAction(text);
        action->setData(QVariant::fromValue(int(entry.theme)));
        const EditorTheme theme = entry.theme;
        connect(action, &QAction::triggered, this, [this, theme] {
            if (m_actions.setEditorTheme)
                m_actions.setEditorTheme(theme);
        });
    }
    m_themeMenuFilled = true;
    m_themeMenuFilledFor = m_inputs.editorTheme;
}

// Handles the button that replaces the voice menu during recording and transcription. There is no
// separate stop action: the click sends voiceNote through onRecordVoice, whichever mode began the
// recording, and the receiver has to take it as a stop.
void EditorToolbar::voiceButtonClicked()
{
    // While a recording is transcribed there is nothing to stop.
    if (m_recorder && m_recorder->isTranscribing())
        return;
    if (m_actions.onRecordVoice)
        m_actions.onRecordVoice(VoiceRecordingMode::voiceNote);
}
