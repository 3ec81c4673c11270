/*
 * Wraps the feedback form in a fixed-size window that deletes itself once closed.
 */
#include "app/FeedbackWindow.h"

#include "onboarding/ContactFormView.h"

#include <QVBoxLayout>

FeedbackWindow::FeedbackWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Left open alone, it does not keep the program from quitting.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Send Feedback"));
    m_form = new ContactFormView([this] { close(); }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_form);
    setFixedSize(m_form->size());
}
