#pragma once

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVariantAnimation;

// The report a feedback form composes: what the user typed and what the
// program knows of itself. Nothing here sends anything.
struct FeedbackReport
{
    QString name;
    QString email;
    QString message;

    // A name, an e-mail holding "@" and a message, each not only spaces and tabs.
    bool isValid() const;
    // What isValid() still lacks, as the form names it to the user, in the
    // order of the fields; empty when valid.
    QStringList missingParts() const;
    // A report can be copied as soon as it says something: nothing is sent.
    bool canCopy() const;
    // The plain-text report: the three fields (spaces and tabs trimmed, line
    // breaks kept), then app, version and platform.
    QString text() const;
    // One JSON object of six texts: "name", "email", "message" (trimmed as in
    // text()), "app", "version" and "platform".
    QByteArray json() const;
    // A mail link to `recipient` with the subject "tallowPress feedback" and
    // the report as its body, every reserved character encoded.
    QUrl mailLink(const QString &recipient) const;

    static QString appVersion();
    static QString platform();
};

// Where a build sends feedback: a form-submission address that takes the
// report as JSON, a mail address, both or neither. Both are set when the
// program is built (empty by default).
struct FeedbackDestination
{
    QString formAddress;
    QString mailAddress;

    static FeedbackDestination thisBuild();
};

// The "Send Feedback" form. With a form address, "Send Feedback" posts the
// report there and shows what the service answered. With a mail address,
// "Compose Email" hands the report to the user's mail program (the report
// goes to the clipboard when that fails or the link would be too long).
// "Copy Report" copies it; in a build with neither address it is all the
// form offers, and the form says that nothing is sent from here.
class ContactFormView : public QWidget
{
    Q_OBJECT

public:
    using UrlOpener = std::function<bool(const QUrl &)>;
    // Longer mail links are not handed to the desktop; many mail programs cut them.
    static constexpr int longestMailLink = 8000;
    // A submission that has not ended after this long fails as a network error.
    static constexpr int submissionTimeoutMs = 60000;

    explicit ContactFormView(std::function<void()> dismiss, QWidget *parent = nullptr);
    ContactFormView(std::function<void()> dismiss, FeedbackDestination destination, QWidget *parent = nullptr);

    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }
    FeedbackReport report() const;

    void submit();
    void composeEmail();
    void copyReport();

    bool isSubmitting() const { return m_isSubmitting; }
    // The error line's text; empty while none shows.
    QString errorText() const;

    // For tests.
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QPlainTextEdit *messageField() const { return m_message; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *composeButton() const { return m_compose; }
    QPushButton *copyButton() const { return m_copy; }
    QLabel *noAddressNote() const { return m_noAddress; }
    // The line that says what the form still needs; hidden when nothing.
    QLabel *missingNote() const { return m_missing; }
    bool isShowingThanks() const;
    QString thanksHeading() const;
    QString thanksText() const;

Q_SIGNALS:
    // A submission ended, well or not.
    void submissionFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void setSubmitting(bool submitting);
    void showError(const QString &text);
    void showThanks(const QString &heading, const QString &text);

    std::function<void()> m_dismiss;
    FeedbackDestination m_destination;
    UrlOpener m_openUrl;
    bool m_isSubmitting = false;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QPlainTextEdit *m_message = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_noAddress = nullptr;
    QLabel *m_missing = nullptr;
    // Turns the Send button's spinner while a submission is on its way.
    QVariantAnimation *m_sendingTurn = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_compose = nullptr;
    QPushButton *m_copy = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_thanksHeading = nullptr;
    QLabel *m_thanks = nullptr;
};
