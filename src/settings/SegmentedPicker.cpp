/*
 * Joins checkable buttons into one picker, with a button group holding the selection. A button's
 * id in the group is its position in the titles, so indexes pass in and out without translation.
 * The group is exclusive except while no segment is shown, and both a click and a valid index make
 * it exclusive again.
 */
#include "settings/SegmentedPicker.h"

#include "style/StyleKit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

SegmentedPicker::SegmentedPicker(const QStringList &titles, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QString accent = StyleKit::styleAccent().name();
    const QString surface = StyleKit::styleSurfaceHigh().name();
    const QString text = StyleKit::styleTextSecondary().name();
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new QPushButton(titles.at(i), this);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        // Only the outer ends are rounded: of three segments, the first gets the left corners, the
        // second none and the third the right ones.
        const QString corners = i == 0 ? QStringLiteral("border-top-left-radius:6px;border-bottom-left-radius:6px;")
                                : i == titles.size() - 1
                                    ? QStringLiteral("border-top-right-radius:6px;border-bottom-right-radius:6px;")
                                    : QString();
        button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;padding:4px 12px;%3}"
                                             "QPushButton:checked{background:%4;color:%5;}")
                                  .arg(surface, text, corners, accent, StyleKit::styleOnAccent().name()));
        m_group->addButton(button, i);
        row->addWidget(button);
    }
    // After the empty state the group is not exclusive, so a click must restore that, or a second
    // click could leave two segments on. idClicked does not fire for setChecked, which keeps
    // activated for the user's choices.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        m_group->setExclusive(true);
        Q_EMIT activated(id);
    });
}

void SegmentedPicker::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_group->buttons().size()) {
        // An exclusive group keeps one button on; let go to show none.
        m_group->setExclusive(false);
        for (QAbstractButton *button : m_group->buttons())
            button->setChecked(false);
        return;
    }
    m_group->setExclusive(true);
    // Exclusive again by now, the group switches the previous segment off itself.
    m_group->button(index)->setChecked(true);
}

int SegmentedPicker::currentIndex() const
{
    // The group reports -1 when no segment is on, the same value that clears the picker.
    return m_group->checkedId();
}

QAbstractButton *SegmentedPicker::segment(int index) const
{
    return m_group->button(index);
}
