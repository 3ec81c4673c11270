#pragma once

#include <QAbstractButton>

// The "Follow" capsule over the bottom of the message list: an arrow and the
// word on a raised capsule with a soft shadow. It fades as a whole, so it can
// slide and fade in together.
class ChatFollowButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)

public:
    explicit ChatFollowButton(QWidget *parent = nullptr);

    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_opacity = 1.0;
};
