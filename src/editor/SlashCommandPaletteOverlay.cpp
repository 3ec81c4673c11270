/*
 * Opens and closes the palette above the window's content. The shortcut, the onboarding
 * notifications, a click on the backdrop and the palette's own callbacks meet in
 * setPaletteShown(), which creates the view or disposes of it. The pointer to the view doubles as
 * the shown state, and an event filter on the window keeps the layer as large as its parent.
 */
#include "editor/SlashCommandPaletteOverlay.h"

#include "platform/CommandShortcuts.h"

#include "editor/SlashCommandMenuView.h"
#include "editor/SlashCommandPaletteModel.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/OnboardingAction.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>

SlashCommandPaletteOverlay::SlashCommandPaletteOverlay(QWidget *window,
                                                       std::function<void(const SlashCommand &)> execute)
    : QWidget(window)
    , m_execute(std::move(execute))
{
    hide();
    window->installEventFilter(this);
    auto *shortcut = new QShortcut(CommandShortcuts::key(ShortcutCommand::slashCommandPalette), window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &SlashCommandPaletteOverlay::togglePalette);

    NotificationCenter::defaultCenter().observe(Notifications::onboardingAction, this, [this](const QVariant &object) {
        if (object.metaType() != QMetaType::fromType<OnboardingAction>())
            return;
        const auto action = object.value<OnboardingAction>();
        if (action == OnboardingAction::openSlashMenu)
            setPaletteShown(true);
        else if (action == OnboardingAction::closeSlashMenu)
            setPaletteShown(false);
    });
}

void SlashCommandPaletteOverlay::setPaletteShown(bool shown)
{
    // Beyond sparing a second signal, this keeps a close without a palette from reaching the null
    // pointer in the branch below.
    if (shown == isPaletteShown())
        return;
    if (shown) {
        // A new palette each time: the query and selection never survive a closing.
        m_palette = new SlashCommandMenuView(
            SlashCommand::allCommands(),
            [this](const SlashCommand &command) {
                // Closed before the command runs, so what it opens finds the palette gone.
                const SlashCommand chosen = command;
                // Resets m_palette before m_execute runs, so a command that opens the palette
                // again gets a new one.
                setPaletteShown(false);
                if (m_execute)
                    m_execute(chosen);
            },
            [this] { setPaletteShown(false); }, QString(), true, this);
        // Queued, so the size is taken after the slots called directly by the same signal. The
        // palette may be closed by then, which is why layoutPalette() checks for null.
        connect(m_palette->model(), &SlashCommandPaletteModel::rowsChanged, this,
                &SlashCommandPaletteOverlay::layoutPalette, Qt::QueuedConnection);
        // Resizes of the window are ignored while the palette is closed, so the geometry has to be
        // caught up here, before layoutPalette() reads the width.
        setGeometry(parentWidget()->rect());
        layoutPalette();
        show();
        raise();
        m_palette->show();
    } else {
        m_palette->hide();
        // The close may come from a callback the palette itself is running, so its deletion waits
        // for the event loop.
        m_palette->deleteLater();
        m_palette = nullptr;
        hide();
    }
    // Emitted once m_palette has changed, so a slot asking isPaletteShown() gets the value it was
    // sent.
    Q_EMIT paletteShownChanged(shown);
}

void SlashCommandPaletteOverlay::layoutPalette()
{
    if (!m_palette)
        return;
    m_palette->adjustSize();
    // In a window 1000 px wide, a palette of 380 px starts at x = (1000 - 380) / 2 = 310.
    m_palette->move((width() - m_palette->width()) / 2, topSpace);
}

bool SlashCommandPaletteOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isPaletteShown()) {
        setGeometry(parentWidget()->rect());
        layoutPalette();
    }
    // The event is only watched: the base class returns false, and the window still handles its
    // own resize.
    return QWidget::eventFilter(watched, event);
}

void SlashCommandPaletteOverlay::mousePressEvent(QMouseEvent *event)
{
    // Clicks that reach the overlay itself fell on the backdrop.
    event->accept();
    setPaletteShown(false);
}

void SlashCommandPaletteOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 77 out of 255 is about 30 %.
    painter.fillRect(rect(), QColor(0, 0, 0, 77));
}

bool SlashCommandPaletteOverlay::isPaletteShown() const
{
    return m_palette != nullptr;
}

SlashCommandMenuView *SlashCommandPaletteOverlay::palette() const
{
    return m_palette;
}
