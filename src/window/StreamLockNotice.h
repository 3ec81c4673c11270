#pragma once

#include <QLabel>

// Says, over the top of the editor, that the note takes no keys and clicks
// while an AI answer is being written into it: the editor drops them then,
// and without a word the keys would seem lost. A capsule like the undo
// pill's; the window shows it when the editor drops a key or a click and
// takes it away when the answer ends. It takes no clicks itself.
class StreamLockNotice : public QLabel
{
    Q_OBJECT

public:
    static inline const QString message =
        QStringLiteral("An AI answer is being written into the note. Typing works again when it ends.");

    explicit StreamLockNotice(QWidget *parent = nullptr);

    // Its size in `width` at most: one line where that fits, else wrapped.
    QSize sizeWithin(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
