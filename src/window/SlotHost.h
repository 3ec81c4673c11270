#pragma once

#include <QPointer>
#include <QWidget>

struct WindowSlotContext;

// One place in the document window that another part fills with a widget.
// The host owns its widget; an empty host is hidden and takes no space.
class SlotHost : public QWidget
{
    Q_OBJECT

public:
    explicit SlotHost(QWidget *parent = nullptr);
    ~SlotHost() override;

    // Replaces (and deletes) the current widget; null empties the slot. A
    // widget that implements WindowSlotWidget is attached to `context` first.
    void setContent(QWidget *content, const WindowSlotContext &context);
    QWidget *content() const { return m_content; }

    // False keeps the host hidden even with a widget (focus mode, a closed
    // column); the host shows again when allowed and filled.
    void setAllowed(bool allowed);
    bool isAllowed() const { return m_allowed; }

Q_SIGNALS:
    void contentChanged();

private:
    void refreshVisibility();

    QPointer<QWidget> m_content;
    bool m_allowed = true;
};
