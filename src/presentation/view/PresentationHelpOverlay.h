#pragma once

#include <QWidget>

class PresentationState;

// The help card over a presentation: how to format a document for slides and
// cards, the keys, and (when the window offers it) leaving to have the AI
// restructure the document. The dimmed area around the card closes it; a
// click inside the card does not. Made afresh each time help opens.
class PresentationHelpOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit PresentationHelpOverlay(PresentationState &state, QWidget *parent = nullptr);

    QWidget *card() const { return m_card; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCard();

    PresentationState &m_state;
    QWidget *m_card;
};
