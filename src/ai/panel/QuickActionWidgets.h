#pragma once

#include "ai/panel/AIQuickAction.h"

#include <QAbstractButton>

// The painted parts of the quick-actions card: a catalogue row and an
// answer-destination segment. Both are buttons, so Tab, Space and screen
// readers reach them like any other.
class QuickActionRow : public QAbstractButton
{
    Q_OBJECT

public:
    QuickActionRow(const AIQuickAction &action, QString shortcutHint, QWidget *parent = nullptr);

    const AIQuickAction &action() const { return m_action; }
    void setHighlighted(bool on);
    bool isHighlighted() const { return m_highlighted; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void hoverChanged(bool inside);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    AIQuickAction m_action;
    QString m_hint;
    bool m_highlighted = false;
};

class QuickActionSegment : public QAbstractButton
{
    Q_OBJECT

public:
    // `filled`: the selected look is a filled pink plate, not an outline.
    QuickActionSegment(QString symbol, const QString &title, QString subtitle, bool filled,
                       QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    QString m_subtitle;
    bool m_filled;
};
