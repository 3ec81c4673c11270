/*
 * Builds the feedback form, checks what is typed into it, and passes the report on by HTTP post,
 * mail link or clipboard. Each edit runs refresh(), which takes a fresh FeedbackReport from the
 * fields and enables the buttons it allows. The three actions take their own report and check it
 * again, so they hold even when called without a button. A post locks the form through
 * setSubmitting() until the reply finishes, and outcomeOf() then chooses between the error line
 * and the thanks page. The mail path falls back to copyReport() when the link cannot be used, and
 * both end on the thanks page, the second page of the stack.
 */
#include "onboarding/ContactFormView.h"

#include "onboarding/SheetParts.h"

#include "platform/Icons.h"
#include "platform/PlainTextEdit.h"
#include "platform/TextTrim.h"
#include "style/Spinner.h"
#include "style/StyleKit.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QSysInfo>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <optional>

namespace {

QLabel *plainLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour)
{
    return SheetParts::plainText(text, StyleKit::pixelFont(pixelSize, weight), colour);
}

// One for the whole program, as submissions outlive the form that started
// them: closing the window does not cancel a request on its way.
QNetworkAccessManager &feedbackNetwork()
{
    // Made on the first call and then reused. The application object is its parent, so the
    // application must already exist at that first call, and no form ever deletes it.
    static QNetworkAccessManager *network = new QNetworkAccessManager(QCoreApplication::instance());
    return *network;
}

// A form address the form can send to: an http(s) URL with a host.
bool isUsableFormAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
           && !url.host().isEmpty();
}

// What the service's answer means for the user: nothing on success, else
// the error line's text.
std::optional<QString> outcomeOf(const QNetworkReply &reply)
{
    // The transfer error is tested before the status, because a connection can drop after a 200
    // status line has arrived; reading the status first would report that as a success.
    const QNetworkReply::NetworkError error = reply.error();
    // Errors below the content range are the transfer's own (no connection,
    // a time-out, a dropped or refused connection, a proxy).
    const bool transferFailed = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    // Stays an invalid QVariant when no HTTP answer came, which is why it is tested before being
    // read as a number.
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (transferFailed || (!status.isValid() && error != QNetworkReply::NoError))
        return ContactFormView::tr("Network error: ") + reply.errorString();
    // Reached only without a network error: the request ended, yet there is no HTTP status to
    // judge it by.
    if (!status.isValid())
        return ContactFormView::tr("Unexpected response");
    // From here the status alone decides. A 404 also sets a Qt error, but one in the content
    // range, so it gets past the tests above and reads "Server error (code 404)"; a 204 counts as
    // success.
    const int code = status.toInt();
    if (code >= 200 && code <= 299)
        return std::nullopt;
    return ContactFormView::tr("Server error (code %1)").arg(code);
}

} // namespace

FeedbackDestination FeedbackDestination::thisBuild()
{
    // Trimming turns a setting of nothing but white space into an empty string, and the form takes
    // an empty string to mean that this way of sending does not exist.
    return {QStringLiteral(TP_FEEDBACK_FORM_URL).trimmed(), QStringLiteral(TP_FEEDBACK_ADDRESS).trimmed()};
}

bool FeedbackReport::isValid() const
{
    return missingParts().isEmpty();
}

// The single source of the validity rules, since isValid() only asks whether this list is empty.
// The e-mail adds at most one entry: blank gives "email", and only a filled one is searched for
// "@". Name "Ann", e-mail "ann" and no message give "an @ in the email", "message".
QStringList FeedbackReport::missingParts() const
{
    QStringList missing;
    if (trimSpacesAndTabs(name).isEmpty())
        missing << ContactFormView::tr("name");
    if (trimSpacesAndTabs(email).isEmpty())
        missing << ContactFormView::tr("email");
    else if (!email.contains(QLatin1Char('@')))
        missing << ContactFormView::tr("an @ in the email");
    if (trimSpacesAndTabs(message).isEmpty())
        missing << ContactFormView::tr("message");
    return missing;
}

bool FeedbackReport::canCopy() const
{
    return !trimSpacesAndTabs(message).isEmpty();
}

// The suffix is fixed text: version "2.3" gives "2.3 (1)", and an application with no version set
// gives "1.0 (1)".
QString FeedbackReport::appVersion()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    return version + QStringLiteral(" (1)");
}

QString FeedbackReport::platform()
{
    return QStringLiteral("Linux ") + QSysInfo::prettyProductName();
}

// The copied report and the mail body both come from here. The labels are not passed through tr(),
// so the layout stays the same whatever language the form is shown in.
QString FeedbackReport::text() const
{
    return QStringLiteral("Name: ") + trimSpacesAndTabs(name) + QStringLiteral("\nEmail: ") + trimSpacesAndTabs(email)
           + QStringLiteral("\nApp: tallowPress\nVersion: ") + appVersion() + QStringLiteral("\nPlatform: ")
           + platform() + QStringLiteral("\n\nMessage:\n") + trimSpacesAndTabs(message) + QLatin1Char('\n');
}

// QJsonDocument does the escaping, so quotes and line breaks in the message cannot break the
// object. QJsonObject keeps its keys sorted, so the output does not follow the order written here.
QByteArray FeedbackReport::json() const
{
    const QJsonObject object{
        {QStringLiteral("name"), trimSpacesAndTabs(name)},
        {QStringLiteral("email"), trimSpacesAndTabs(email)},
        {QStringLiteral("message"), trimSpacesAndTabs(message)},
        {QStringLiteral("app"), QStringLiteral("tallowPress")},
        {QStringLiteral("version"), appVersion()},
        {QStringLiteral("platform"), platform()},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QUrl FeedbackReport::mailLink(const QString &recipient) const
{
    // Mail links want CR LF line breaks; everything outside the unreserved set
    // is encoded, so "&", "+" and "#" in the text cannot end the body early.
    QString body = text();
    // Two steps, so that a break which is already CR LF is first reduced to LF and not turned into
    // CR CR LF: "a\r\nb\nc" becomes "a\r\nb\r\nc".
    body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // Only the parts are encoded, never the "?", "&" and "=" that join them. "@" is exempt in the
    // recipient so that the address stays readable in the link.
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(recipient, "@") + "?subject="
                               + QUrl::toPercentEncoding(QStringLiteral("tallowPress feedback"))
                               + "&body=" + QUrl::toPercentEncoding(body);
    // The string is already percent-encoded, so it is parsed as encoded text; StrictMode takes it
    // as it is and repairs nothing.
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

ContactFormView::ContactFormView(std::function<void()> dismiss, QWidget *parent)
    : ContactFormView(std::move(dismiss), FeedbackDestination::thisBuild(), parent)
{
}

// Builds both pages at once and only switches between them later. The destination is fixed from
// here on, so which buttons exist for the user is settled once, while refresh() decides again and
// again whether they are enabled.
ContactFormView::ContactFormView(std::function<void()> dismiss, FeedbackDestination destination, QWidget *parent)
    : QWidget(parent)
    , m_dismiss(std::move(dismiss))
    , m_destination(std::move(destination))
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    const QColor secondary = StyleKit::styleTextSecondary();

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 12, 12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(plainLabel(tr("Send Feedback"), 15, QFont::DemiBold, StyleKit::styleTextPrimary()));
    titles->addWidget(plainLabel(tr("Questions, suggestions, or bug reports"), 12, QFont::Normal, secondary));
    header->addLayout(titles);
    header->addStretch(1);
    header->addWidget(SheetParts::closeButton(secondary, devicePixelRatioF(), [this] { m_dismiss(); }));

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);

    auto *form = new QWidget;
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(20, 20, 20, 20);
    fields->setSpacing(16);
    // Captures the locals by reference, which holds because it is called only inside this
    // constructor.
    const auto block = [&](const QString &label, QWidget *input) {
        auto *column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(plainLabel(label, 12, QFont::Medium, secondary));
        column->addWidget(input);
        fields->addLayout(column);
    };
    m_name = new QLineEdit;
    m_name->setPlaceholderText(tr("Your name"));
    m_name->setAccessibleName(tr("Name"));
    block(tr("Name"), m_name);
    m_email = new QLineEdit;
    m_email->setPlaceholderText(tr("you@example.com"));
    m_email->setAccessibleName(tr("Email"));
    block(tr("Email"), m_email);
    m_message = new PlainTextEdit;
    m_message->setFixedHeight(120);
    // Tab moves on to the next control, as in the single-line fields, instead of typing a tab into
    // the message.
    m_message->setTabChangesFocus(true);
    m_message->setAccessibleName(tr("Message"));
    block(tr("Message"), m_message);
    m_error = SheetParts::plainText(QString(), StyleKit::pixelFont(12, QFont::Normal), QColor(0xff, 0x45, 0x3a), true);
    m_error->hide();
    fields->addWidget(m_error);
    fields->addStretch(1);
    // Only emptiness is tested here. A form address that is filled but malformed still shows the
    // Send button, and submit() answers it with "Invalid form URL".
    const bool hasForm = !m_destination.formAddress.isEmpty();
    const bool hasMail = !m_destination.mailAddress.isEmpty();
    // A build with no address says so rather than seem to send.
    m_noAddress = SheetParts::plainText(tr("This build of tallowPress has no feedback address, so nothing is sent "
                                           "from here. Copy the report to pass it on yourself."),
                                        StyleKit::pixelFont(12, QFont::Normal), secondary, true);
    m_noAddress->setVisible(!hasForm && !hasMail);
    // The notes sit close above the buttons they explain.
    auto *footer = new QVBoxLayout;
    footer->setSpacing(6);
    footer->addWidget(m_noAddress);
    // Says which field keeps a button disabled, instead of leaving it to
    // guesses; its line stays reserved, so the buttons never jump.
    m_missing = SheetParts::plainText(QString(), StyleKit::pixelFont(12, QFont::Normal), secondary, false);
    QSizePolicy keepRoom = m_missing->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_missing->setSizePolicy(keepRoom);
    // The label has no text yet, so the height of one line is set from its font for the room it
    // keeps while hidden.
    m_missing->setMinimumHeight(m_missing->fontMetrics().height());
    m_missing->hide();
    footer->addWidget(m_missing);
    auto *buttons = new QHBoxLayout;
    m_copy = new QPushButton(tr("Copy Report"));
    m_compose = new QPushButton(tr("Compose Email"));
    m_send = new QPushButton(tr("Send Feedback"));
    m_send->setIcon(Icons::pixmap(QStringLiteral("paperplane.fill"), 16, StyleKit::styleTextPrimary(),
                                  devicePixelRatioF()));
    m_compose->setVisible(hasMail);
    m_send->setVisible(hasForm);
    // The callback draws on m_send, so the button has to exist before the turn can start. Only
    // setSubmitting() starts and stops it.
    m_sendingTurn = Spinner::makeTurn(this, [this](qreal angle) {
        // The spinner stands where the paper plane was, a little smaller.
        m_send->setIcon(Spinner::pixmap(16, 0.7, angle, StyleKit::styleTextPrimary(), devicePixelRatioF()));
    });
    // Return in a field must not send anything: no button is the default.
    for (QPushButton *button : {m_copy, m_compose, m_send})
        button->setAutoDefault(false);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    buttons->addWidget(m_compose);
    buttons->addWidget(m_send);
    footer->addLayout(buttons);
    fields->addLayout(footer);
    connect(m_send, &QPushButton::clicked, this, &ContactFormView::submit);
    connect(m_compose, &QPushButton::clicked, this, &ContactFormView::composeEmail);
    connect(m_copy, &QPushButton::clicked, this, &ContactFormView::copyReport);
    // Any change in any of the three fields runs the full check again, so button states and the
    // note cannot lag behind the text.
    connect(m_name, &QLineEdit::textChanged, this, &ContactFormView::refresh);
    connect(m_email, &QLineEdit::textChanged, this, &ContactFormView::refresh);
    connect(m_message, &QPlainTextEdit::textChanged, this, &ContactFormView::refresh);

    auto *thanks = new QWidget;
    auto *thanksColumn = new QVBoxLayout(thanks);
    thanksColumn->setContentsMargins(20, 20, 20, 20);
    thanksColumn->setSpacing(20);
    thanksColumn->addStretch(1);
    auto *check = new QLabel;
    check->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle.fill"), 56, StyleKit::styleSuccess(),
                                   devicePixelRatioF()));
    check->setAlignment(Qt::AlignCenter);
    thanksColumn->addWidget(check);
    // Heading and text start empty, because the same page serves a sent report, a composed mail
    // and a copied report; showThanks() fills them in.
    m_thanksHeading = plainLabel(QString(), 18, QFont::DemiBold, StyleKit::styleTextPrimary());
    m_thanksHeading->setAlignment(Qt::AlignCenter);
    thanksColumn->addWidget(m_thanksHeading);
    m_thanks = plainLabel(QString(), 14, QFont::Normal, secondary);
    m_thanks->setAlignment(Qt::AlignCenter);
    m_thanks->setWordWrap(true);
    thanksColumn->addWidget(m_thanks);
    thanksColumn->addStretch(1);
    auto *done = new QPushButton(tr("Done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, [this] { m_dismiss(); });
    thanksColumn->addWidget(done);

    m_body = new QStackedWidget;
    // The order matters: the form becomes page 0 and the thanks page 1, the number that
    // showThanks() and isShowingThanks() use. The header sits outside the stack, so its close
    // button stays on both pages.
    m_body->addWidget(form);
    m_body->addWidget(thanks);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addLayout(header);
    root->addWidget(divider);
    root->addWidget(m_body, 1);
    // Escape closes the window in every state, from any field.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, [this] { m_dismiss(); });
    // Limits the shortcut to this widget and its children, so Escape elsewhere in the same window
    // is left alone.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Sets the first button states and note for the empty form. It has to follow the creation of
    // the buttons and m_missing, which it writes to.
    refresh();
    // 400 × 440, taller where a build's note needs the room.
    setFixedSize(400, qMax(440, hasHeightForWidth() ? heightForWidth(400) : sizeHint().height()));
}

void ContactFormView::keyPressEvent(QKeyEvent *event)
{
    // Fields pass Escape on; it closes the window whatever the form shows.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // No member is touched after the callback, which may put an end to this widget.
        m_dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Takes the text exactly as typed. Trimming is left to the checks and to text() and json(), so the
// fields themselves are never altered.
FeedbackReport ContactFormView::report() const
{
    return {m_name->text(), m_email->text(), m_message->toPlainText()};
}

// Works out every button state and the note from the current fields, m_isSubmitting and the
// destination, so it can be called at any time and in any number. Whatever changes one of those
// must call it afterwards.
void ContactFormView::refresh()
{
    const FeedbackReport current = report();
    const bool ready = current.isValid() && !m_isSubmitting;
    m_send->setEnabled(ready);
    m_compose->setEnabled(ready);
    m_copy->setEnabled(current.canCopy() && !m_isSubmitting);
    // With an address the note lists everything sending needs, for example "Needed to send: name,
    // message."; without one only copying is left, so it asks for the message alone.
    const bool sends = !m_destination.formAddress.isEmpty() || !m_destination.mailAddress.isEmpty();
    QString missing;
    if (sends && !current.isValid())
        missing = tr("Needed to send: %1.").arg(current.missingParts().join(QStringLiteral(", ")));
    else if (!sends && !current.canCopy())
        missing = tr("Write a message to copy the report.");
    m_missing->setText(missing);
    m_missing->setVisible(!missing.isEmpty());
}

// Locks or unlocks the form as a whole. With the fields disabled, the text on screen remains the
// text that was posted, and after an error it is still there for another try.
void ContactFormView::setSubmitting(bool submitting)
{
    m_isSubmitting = submitting;
    m_name->setEnabled(!submitting);
    m_email->setEnabled(!submitting);
    m_message->setEnabled(!submitting);
    m_send->setText(submitting ? tr("Sending...") : tr("Send Feedback"));
    if (submitting) {
        m_sendingTurn->start();
    } else {
        // Stopped before the paper plane is put back, as a further step of the spinner would draw
        // over it.
        m_sendingTurn->stop();
        m_send->setIcon(Icons::pixmap(QStringLiteral("paperplane.fill"), 16, StyleKit::styleTextPrimary(),
                                      devicePixelRatioF()));
    }
    // Comes last because it reads m_isSubmitting, set above; unlocking enables the buttons only if
    // the report is still valid.
    refresh();
}

// An empty text hides the line, which is how submit() clears the error of an earlier try.
void ContactFormView::showError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString ContactFormView::errorText() const
{
    // isHidden() tells whether the label itself was hidden, so the answer is right even when the
    // window is not on screen, where isVisible() would be false.
    return m_error->isHidden() ? QString() : m_error->text();
}

// Posts the report and returns at once; the result arrives later through the finished signal. Once
// past the first check, a try that ends while the form exists emits submissionFinished() once,
// whether it succeeded, failed or was never posted.
void ContactFormView::submit()
{
    const FeedbackReport current = report();
    // The m_isSubmitting test keeps a second call from posting the same report while the first is
    // on its way.
    if (!current.isValid() || m_isSubmitting || m_destination.formAddress.isEmpty())
        return;
    setSubmitting(true);
    showError(QString());
    // StrictMode leaves a malformed address invalid instead of mending it, so the check below can
    // refuse it.
    const QUrl url(m_destination.formAddress, QUrl::StrictMode);
    if (!isUsableFormAddress(url)) {
        // No request was made, so no reply will unlock the form or emit the signal; both have to
        // be done here.
        showError(tr("Invalid form URL"));
        setSubmitting(false);
        Q_EMIT submissionFinished();
        return;
    }
    QNetworkRequest request(url);
    // On a time-out Qt aborts the request and the reply still finishes, with an error that
    // outcomeOf() counts among the transfer's own. The form therefore unlocks by the usual path.
    request.setTransferTimeout(submissionTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    QNetworkReply *reply = feedbackNetwork().post(request, current.json());
    // The answer's body is never read; the reply goes once it has ended.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    // With the form as context, this connection goes when the form is destroyed, while the one
    // above, bound to the reply, still frees it. The reply can be read here although deleteLater
    // ran first, as deletion waits for the event loop.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        const std::optional<QString> error = outcomeOf(*reply);
        setSubmitting(false);
        if (error)
            showError(*error);
        else
            showThanks(tr("Thanks for your feedback!"), tr("We'll get back to you soon."));
        // Emitted last, so a listener finds the form unlocked and the error or thanks already in
        // place.
        Q_EMIT submissionFinished();
    });
}

void ContactFormView::composeEmail()
{
    const FeedbackReport current = report();
    if (!current.isValid() || m_destination.mailAddress.isEmpty())
        return;
    const QUrl link = current.mailLink(m_destination.mailAddress);
    // The encoded size is measured, and that grows quickly: a line break takes six characters
    // ("%0D%0A"), so 1500 of them alone make 9000 and exceed the limit of 8000. The size is tested
    // first, so a link that is too long never reaches the opener.
    if (link.toEncoded().size() <= longestMailLink && m_openUrl(link)) {
        showThanks(tr("Thanks for your feedback!"), tr("Your mail program has the message ready to send."));
        return;
    }
    // Reached when the link was too long or the opener returned false. A valid report has a
    // message, so copying goes ahead, and the thanks text names the address to paste it to.
    copyReport();
}

// Needs only a message, so a report without name or e-mail can be copied, with those lines left
// blank after their labels.
void ContactFormView::copyReport()
{
    const FeedbackReport current = report();
    if (!current.canCopy())
        return;
    QGuiApplication::clipboard()->setText(current.text());
    // The three texts differ in what the user can do next: no address at all, a form address only,
    // or a mail address to paste the report to. The mail address wins when both are set.
    if (m_destination.mailAddress.isEmpty() && m_destination.formAddress.isEmpty()) {
        showThanks(tr("Report Copied"),
                   tr("The report is on the clipboard. This build has no feedback address, so nothing was sent."));
    } else if (m_destination.mailAddress.isEmpty()) {
        showThanks(tr("Report Copied"), tr("The report is on the clipboard. Nothing was sent."));
    } else {
        showThanks(tr("Report Copied"),
                   tr("The report is on the clipboard. Paste it into an email to %1.").arg(m_destination.mailAddress));
    }
}

// Sets the texts before switching, so the page never appears with those of an earlier result. No
// code here switches back to the form.
void ContactFormView::showThanks(const QString &heading, const QString &text)
{
    m_thanksHeading->setText(heading);
    m_thanks->setText(text);
    m_body->setCurrentIndex(1);
}

bool ContactFormView::isShowingThanks() const
{
    return m_body->currentIndex() == 1;
}

// Keeps the last heading set, and is empty until showThanks() first runs.
QString ContactFormView::thanksHeading() const
{
    return m_thanksHeading->text();
}

QString ContactFormView::thanksText() const
{
    return m_thanks->text();
}
