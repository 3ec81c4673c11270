#include "app/FeedbackWindow.h"

#include <QLabel>
#include <QVBoxLayout>

FeedbackWindow::FeedbackWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Send Feedback"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("Send Feedback"), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    resize(360, 160);
}
