#pragma once

#include <QWidget>

// The one "Send Feedback" window; its form comes later.
class FeedbackWindow : public QWidget
{
    Q_OBJECT

public:
    explicit FeedbackWindow(QWidget *parent = nullptr);
};
