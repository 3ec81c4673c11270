// A click on a part of a document window that is not for typing (its bars
// and their free space, labels, headers, dividers, a notice) leaves the keys
// with the editor. Rather than a list of those parts, the test walks the tree
// of a shown window, with every column it can show open and a notice up, and
// clicks each visible widget in turn, so a widget added later is covered as
// it comes. Real clicks and keys through the X server, on a display with a
// window manager (ctest's ClicksLeaveKeysUnderWindowManager); skipped
// elsewhere.
#include "vault/VaultManager.h"
#include "window/EditorPane.h"
#include "window/PreviewPane.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"

#include "SharedVaultClosedAtEnd.h"
#include "UnderWindowManager.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QWebEngineView>

#include <ostream>

namespace {

using namespace UnderWindowManager;

// What the user types or works in: a text field or text, a list or tree, the
// preview's page. A click there is meant to take the keys.
bool isForTyping(const QWidget *widget)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractItemView *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QWebEngineView *>(widget);
}

bool withinTyping(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (isForTyping(widget))
            return true;
    return false;
}

// A click on it does something (opens a menu or a window, shows or hides a
// column, changes a setting): instead of clicking it, the test asks whether
// a click would move the keys, as Qt decides it on the press — the widget
// or the first parent with a focus policy that takes a click.
bool actsOnClick(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
           || qobject_cast<const QTabBar *>(widget) || qobject_cast<const QMenuBar *>(widget)
           || (widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor);
}

const QWidget *takerOfAClick(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus))
            return widget;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

// Where the widget itself takes a click (no child, nor anything over it,
// there), in its global coordinates; none when its children cover it.
std::optional<QPoint> ownSpot(QWidget *widget)
{
    const QRect area = widget->rect();
    constexpr int steps = 8;
    for (int row = 0; row <= steps; ++row) {
        for (int column = 0; column <= steps; ++column) {
            const QPoint local(area.left() + 1 + (area.width() - 3) * column / steps,
                               area.top() + 1 + (area.height() - 3) * row / steps);
            const QPoint global = widget->mapToGlobal(local);
            if (QApplication::widgetAt(global) == widget)
                return global;
        }
    }
    return std::nullopt;
}

// The widget's place in the tree below the document's view, for a
// failure's message.
QString pathOf(const QWidget *widget)
{
    QStringList parts;
    for (; widget && !qobject_cast<const MainWindowView *>(widget); widget = widget->parentWidget()) {
        QString part = QString::fromLatin1(widget->metaObject()->className());
        if (!widget->accessibleName().isEmpty())
            part += QStringLiteral(" \"") + widget->accessibleName() + QLatin1Char('"');
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
            part += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
        else if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->text().isEmpty())
            part += QStringLiteral(" \"") + label->text().left(20) + QLatin1Char('"');
        parts.prepend(part);
        if (widget->isWindow())
            break;
    }
    return parts.isEmpty() ? QStringLiteral("the document's view") : parts.join(QStringLiteral(" > "));
}

// Counts the clicks the program has taken in, so a test knows when its click
// was handled without waiting a set time.
class ClickCounter : public QObject
{
public:
    ClickCounter() { qApp->installEventFilter(this); }
    ~ClickCounter() override { qApp->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && event->spontaneous() && watched->isWindowType())
            ++m_count;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};

struct Column
{
    const char *name;
    QString tab;
};

void PrintTo(const Column &column, std::ostream *out)
{
    *out << column.name;
}

class ClickLeavesKeysWiringTest : public ::testing::TestWithParam<Column>
{
};

} // namespace

TEST_P(ClickLeavesKeysWiringTest, AClickOnAnyPartNotForTypingLeavesTheKeysWithTheEditor)
{
    if (!onWindowManagersDisplay())
        GTEST_SKIP() << "needs an X display with a window manager (ctest's ClicksLeaveKeysUnderWindowManager)";
    SharedVaultClosedAtEnd closedAtEnd;
    NoteWindow w("# Sweep\n\n## A heading for the outline\n\nwords:");
    ASSERT_NE(w.view, nullptr);
    const QString vaultRoot = w.dir.filePath(QStringLiteral("vault"));
    ASSERT_TRUE(QDir().mkpath(vaultRoot));
    {
        QFile note(vaultRoot + QStringLiteral("/Inbox.md"));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write("# Inbox\n\n[[Plan]] #idea\n");
        QFile plan(vaultRoot + QStringLiteral("/Plan.md"));
        ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
        plan.write("# Plan\n\n[[Inbox]]\n");
    }
    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(vaultRoot));
    ASSERT_TRUE(waitFor([&] { return !vault.isScanning() && vault.vaultFiles().size() == 2; }));

    // A second tab shows the tab bar; the note's is the one shown.
    MainWindowView *other = w.delegate.openNewTab();
    ASSERT_NE(other, nullptr);
    w.window->tabs()->setCurrentWidget(w.view);
    w.window->resize(1560, 1000);
    WindowState *state = w.view->state();
    state->setShowOutlineSidebar(true);
    w.view->sideColumn()->showSideColumn(GetParam().tab);
    w.view->showFailureNotice(QStringLiteral("The preview could not be opened in a browser."));
    ASSERT_TRUE(waitFor([&] {
        return w.view->editorPane()->isVisible() && w.view->previewPane()->isVisible()
               && w.view->sideColumnView()->isVisible() && w.window->tabs()->tabBar()->isVisible()
               && w.view->noticeRow()->isVisible();
    }));

    HighlightingTextView *text = w.text();
    ClickCounter clicks;
    // Into the text, after all of it (below its last line).
    const auto clickIntoText = [&] {
        QWidget *viewport = text->viewport();
        clickAt(viewport->mapToGlobal(QPoint(viewport->width() / 2, viewport->height() - 20)));
        return waitFor([&] {
            return text->hasFocus() && text->textCursor().position() == text->document()->characterCount() - 1;
        });
    };
    ASSERT_TRUE(waitFor([&] { return w.view->editorCoordinator() && w.window->isActiveWindow(); }));
    ASSERT_TRUE(clickIntoText());

    QStringList failures;
    int clicked = 0;
    int checked = 0;
    QList<QPointer<QWidget>> widgets;
    widgets.append(w.window);
    for (QWidget *widget : w.window->findChildren<QWidget *>())
        widgets.append(widget);
    for (const QPointer<QWidget> &widget : widgets) {
        if (!widget || !widget->isVisible() || widget->visibleRegion().isEmpty() || withinTyping(widget))
            continue;
        if (actsOnClick(widget)) {
            ++checked;
            if (const QWidget *taker = takerOfAClick(widget))
                failures.append(pathOf(widget) + QStringLiteral(": a click gives the keys to ") + pathOf(taker));
            continue;
        }
        const std::optional<QPoint> spot = ownSpot(widget);
        if (!spot)
            continue;
        ++clicked;
        const int clicksBefore = clicks.count();
        clickAt(*spot);
        ASSERT_TRUE(waitFor([&] { return clicks.count() > clicksBefore; })) << pathOf(widget).toStdString();
        ASSERT_TRUE(w.window->isActiveWindow()) << "a click on " << pathOf(widget).toStdString() << " left the window";
        if (QApplication::focusWidget() != text) {
            failures.append(pathOf(widget) + QStringLiteral(": the keys went to ") + pathOf(QApplication::focusWidget()));
            ASSERT_TRUE(clickIntoText());
            continue;
        }
        const QString word = QStringLiteral(" w%1").arg(clicked);
        type(word);
        if (!waitFor([&] { return w.view->text().endsWith(word); })) {
            failures.append(pathOf(widget) + QStringLiteral(": the word typed went to ")
                            + pathOf(QApplication::focusWidget()));
            ASSERT_TRUE(clickIntoText());
        }
    }
    EXPECT_GT(clicked, 20);
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Columns, ClickLeavesKeysWiringTest,
                         ::testing::Values(Column{"Files", SideColumnController::filesTab},
                                           Column{"AI", SideColumnController::aiTab}),
                         [](const ::testing::TestParamInfo<Column> &info) { return std::string(info.param.name); });
