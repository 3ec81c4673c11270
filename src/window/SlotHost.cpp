#include "window/SlotHost.h"

#include "window/WindowSlot.h"

#include <QVBoxLayout>

SlotHost::SlotHost(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setVisible(false);
}

SlotHost::~SlotHost()
{
    // The content goes with the host; its going must not report back to a
    // host (and a parent laying out its slots) that is itself being destroyed.
    if (m_content)
        disconnect(m_content, nullptr, this, nullptr);
}

void SlotHost::setContent(QWidget *content, const WindowSlotContext &context)
{
    if (m_content == content)
        return;
    delete m_content.data();
    m_content = content;
    if (content) {
        if (auto *slotWidget = dynamic_cast<WindowSlotWidget *>(content))
            slotWidget->attachToWindow(context);
        layout()->addWidget(content);
        content->show();
        // A widget that closes itself (a toast, a banner) empties the slot.
        connect(content, &QObject::destroyed, this, [this] {
            refreshVisibility();
            Q_EMIT contentChanged();
        });
    }
    refreshVisibility();
    Q_EMIT contentChanged();
}

void SlotHost::setAllowed(bool allowed)
{
    if (m_allowed == allowed)
        return;
    m_allowed = allowed;
    refreshVisibility();
}

void SlotHost::refreshVisibility()
{
    setVisible(m_allowed && m_content);
}
