#include "onboarding/ContactFormView.h"

#include "onboarding/SheetParts.h"

#include "app/StyleKit.h"
#include "platform/Icons.h"
#include "platform/TextTrim.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *plainLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &colour)
{
    return SheetParts::plainText(text, StyleKit::pixelFont(pixelSize, weight), colour);
}

} // namespace

bool FeedbackReport::isValid() const
{
    return !trimSpacesAndTabs(name).isEmpty() && !trimSpacesAndTabs(email).isEmpty()
           && email.contains(QLatin1Char('@')) && !trimSpacesAndTabs(message).isEmpty();
}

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

QString FeedbackReport::text() const
{
    return QStringLiteral("Name: ") + trimSpacesAndTabs(name) + QStringLiteral("\nEmail: ") + trimSpacesAndTabs(email)
           + QStringLiteral("\nApp: tallowPress\nVersion: ") + appVersion() + QStringLiteral("\nPlatform: ")
           + platform() + QStringLiteral("\n\nMessage:\n") + trimSpacesAndTabs(message) + QLatin1Char('\n');
}

QUrl FeedbackReport::mailLink(const QString &recipient) const
{
    // Mail links want CR LF line breaks; everything outside the unreserved set
    // is encoded, so "&", "+" and "#" in the text cannot end the body early.
    QString body = text();
    body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray encoded = "mailto:" + QUrl::toPercentEncoding(recipient, "@") + "?subject="
                               + QUrl::toPercentEncoding(QStringLiteral("tallowPress feedback"))
                               + "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

ContactFormView::ContactFormView(std::function<void()> dismiss, QWidget *parent)
    : QWidget(parent)
    , m_dismiss(std::move(dismiss))
    , m_openUrl([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setFixedSize(400, 440);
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
    m_message = new QPlainTextEdit;
    m_message->setFixedHeight(120);
    m_message->setTabChangesFocus(true);
    m_message->setAccessibleName(tr("Message"));
    block(tr("Message"), m_message);
    fields->addStretch(1);
    auto *buttons = new QHBoxLayout;
    m_copy = new QPushButton(tr("Copy Report"));
    m_compose = new QPushButton(tr("Compose Email"));
    // Return in a field must not send anything: no button is the default.
    m_copy->setAutoDefault(false);
    m_compose->setAutoDefault(false);
    buttons->addWidget(m_copy);
    buttons->addStretch(1);
    buttons->addWidget(m_compose);
    fields->addLayout(buttons);
    connect(m_compose, &QPushButton::clicked, this, &ContactFormView::composeEmail);
    connect(m_copy, &QPushButton::clicked, this, &ContactFormView::copyReport);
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
    auto *heading = plainLabel(tr("Thanks for your feedback!"), 18, QFont::DemiBold, StyleKit::styleTextPrimary());
    heading->setAlignment(Qt::AlignCenter);
    thanksColumn->addWidget(heading);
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
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    refresh();
}

void ContactFormView::keyPressEvent(QKeyEvent *event)
{
    // Fields pass Escape on; it closes the window whatever the form shows.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

FeedbackReport ContactFormView::report() const
{
    return {m_name->text(), m_email->text(), m_message->toPlainText()};
}

void ContactFormView::refresh()
{
    const bool valid = report().isValid();
    m_compose->setEnabled(valid);
    m_copy->setEnabled(valid);
}

void ContactFormView::composeEmail()
{
    const FeedbackReport current = report();
    if (!current.isValid())
        return;
    const QUrl link = current.mailLink(QStringLiteral(TP_FEEDBACK_ADDRESS));
    if (link.toEncoded().size() <= longestMailLink && m_openUrl(link)) {
        showThanks(tr("Your mail program has the message ready to send."));
        return;
    }
    copyReport();
}

void ContactFormView::copyReport()
{
    const FeedbackReport current = report();
    if (!current.isValid())
        return;
    QGuiApplication::clipboard()->setText(current.text());
    showThanks(tr("The report is on the clipboard. Paste it into an email."));
}

void ContactFormView::showThanks(const QString &text)
{
    m_thanks->setText(text);
    m_body->setCurrentIndex(1);
}

bool ContactFormView::isShowingThanks() const
{
    return m_body->currentIndex() == 1;
}

QString ContactFormView::thanksText() const
{
    return m_thanks->text();
}

