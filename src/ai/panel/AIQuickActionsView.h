#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class AIQuickActionsModel;
class PaintedTransition;
class QPlainTextEdit;
class QVBoxLayout;
class QAbstractButton;
class QLabel;
class UserDefaults;

// The keyboard-driven quick-actions card: the answer-destination switch, the
// instruction field, the catalogue's rows (or one action's sub-actions) and
// the scope footer. Its state and keys live in AIQuickActionsModel; this only
// draws it and routes keys and clicks there.
class AIQuickActionsView : public QWidget
{
    Q_OBJECT

public:
    using Execute = std::function<void(const QString &message, bool appendsAfter)>;
    static constexpr int rowsTransitionMs = 150;

    AIQuickActionsView(UserDefaults &store, const QString &selectedText, bool isFullDocument, Execute onExecute,
                       std::function<void()> onDismiss, QWidget *parent = nullptr);

    AIQuickActionsModel *model() const { return m_model; }
    QPlainTextEdit *promptField() const { return m_field; }
    // The row buttons in display order.
    QList<QAbstractButton *> rows() const { return m_rows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void switchRows();
    void rebuildRows();
    void refreshHighlight();
    void refreshSegments();
    void fitField();
    void watchKeys(QWidget *widget);

    AIQuickActionsModel *m_model;
    QAbstractButton *m_chatSegment = nullptr;
    QAbstractButton *m_editorSegment = nullptr;
    QPlainTextEdit *m_field = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QWidget *m_rowsBox = nullptr;
    QList<QAbstractButton *> m_rows;
    QPointer<PaintedTransition> m_rowsFade;
};
