#pragma once

#include <QWidget>

class ContactFormView;

// The one "Send Feedback" window: the feedback form, which closes it.
class FeedbackWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FeedbackWindow(QWidget *parent = nullptr);

    ContactFormView *form() const { return m_form; }

private:
    ContactFormView *m_form = nullptr;
};
