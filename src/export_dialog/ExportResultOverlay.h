#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

// The card that covers the export dialog when an export has ended: success
// with the file's name, "Show in File Manager" and "Done"; or failure with
// the message, "Cancel" and "Try Again". The right-hand button answers
// Return. The overlay fills its parent and dims it.
class ExportResultOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxTextWidth = 300;

    struct Actions
    {
        std::function<void()> primary;   // "Done" / "Try Again"
        std::function<void()> secondary; // "Show in File Manager" / "Cancel"
    };

    static ExportResultOverlay *success(const QString &filePath, Actions actions, QWidget *parent);
    static ExportResultOverlay *failure(const QString &message, Actions actions, QWidget *parent);

    QPushButton *primaryButton() const { return m_primary; }
    QPushButton *secondaryButton() const { return m_secondary; }

    // The file name as the success card shows it: one line, elided in the
    // middle to at most maxTextWidth for `font`.
    static QString elidedFileName(const QString &filePath, const QFont &font);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ExportResultOverlay(const QString &symbol, const QColor &symbolColor, const QString &title, QWidget *body,
                        const QString &secondary, const QString &primary, Actions actions, QWidget *parent);

    QWidget *m_card = nullptr;
    QPushButton *m_primary = nullptr;
    QPushButton *m_secondary = nullptr;
};
