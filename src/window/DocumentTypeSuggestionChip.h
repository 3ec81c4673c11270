#pragma once

#include "document/DocumentType.h"

#include <QAbstractButton>

class QLabel;

// The chip over the preview that offers to switch the document's type when
// its text looks like another one: "Content looks like Markdown — tap to
// switch". Clicking it is the offer taken; the preview pane calls the view
// model's override with the shown type.
class DocumentTypeSuggestionChip : public QAbstractButton
{
    Q_OBJECT

public:
    explicit DocumentTypeSuggestionChip(QWidget *parent = nullptr);

    DocumentType suggestedType() const { return m_type; }
    void setSuggestedType(DocumentType type);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DocumentType m_type = DocumentType::markdown;
    QLabel *m_icon;
    QLabel *m_lead;
    QLabel *m_tail;
};
