#pragma once

#include <QWidget>

class QAbstractButton;
class QButtonGroup;

// A row of joined, checkable segments of which at most one is on. Unlike a
// tab bar it can show no segment at all, for a stored value that names none.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    SegmentedPicker(const QStringList &titles, QWidget *parent = nullptr);

    // -1 checks none.
    void setCurrentIndex(int index);
    int currentIndex() const;
    QAbstractButton *segment(int index) const;

Q_SIGNALS:
    // The user chose a segment.
    void activated(int index);

private:
    QButtonGroup *m_group;
};
