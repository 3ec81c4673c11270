#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The report a feedback form composes: what the user typed and what the
// program knows of itself. Nothing here sends anything.
struct FeedbackReport
{
    QString name;
    QString email;
    QString message;

    // A name, an e-mail holding "@" and a message, each not only spaces and tabs.
    bool isValid() const;
    // The plain-text report: the three fields (spaces and tabs trimmed, line
    // breaks kept), then app, version and platform.
    QString text() const;
    // A mail link to `recipient` with the subject "tallowPress feedback" and
    // the report as its body, every reserved character encoded.
    QUrl mailLink(const QString &recipient) const;

    static QString appVersion();
    static QString platform();
};

// The "Send Feedback" form. There is no server of ours, so it never pretends
// to send: "Compose Email" hands the report to the user's mail program, and
// the report goes to the clipboard when that fails or the link would be too
// long. "Copy Report" copies it.
class ContactFormView : public QWidget
{
    Q_OBJECT

public:
    using UrlOpener = std::function<bool(const QUrl &)>;
    // Longer mail links are not handed to the desktop; many mail programs cut them.
    static constexpr int longestMailLink = 8000;

    explicit ContactFormView(std::function<void()> dismiss, QWidget *parent = nullptr);

    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    FeedbackReport report() const;

    void composeEmail();
    void copyReport();

    // For tests.
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QPlainTextEdit *messageField() const { return m_message; }
    QPushButton *composeButton() const { return m_compose; }
    bool isShowingThanks() const;
    QString thanksText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void showThanks(const QString &text);

    std::function<void()> m_dismiss;
    UrlOpener m_openUrl;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QPushButton *m_compose = nullptr;
    QPushButton *m_copy = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_thanks = nullptr;
};
