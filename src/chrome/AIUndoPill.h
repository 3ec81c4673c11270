#pragma once

#include "editor/AIStreamInsertion.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QLabel;

// A floating capsule after AI text went into the editor: "AI text inserted"
// (or what else went in, such as a transcript) with "Undo" and "Keep". It only
// reports the clicks; when it shows and goes is the window's business.
class AIUndoPill : public QWidget
{
    Q_OBJECT

public:
    AIUndoPill(std::function<void()> onUndo, std::function<void()> onAccept, QWidget *parent = nullptr);

    QAbstractButton *undoButton() const { return m_undo; }
    QAbstractButton *keepButton() const { return m_keep; }

    QString message() const;
    void setMessage(const QString &message);
    // "AI text inserted", "Transcript inserted", ...
    static QString messageFor(AIInsertionKind kind);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QAbstractButton *m_undo;
    QAbstractButton *m_keep;
    QLabel *m_message;
};
