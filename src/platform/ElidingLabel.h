#pragma once

#include <QLabel>

// A one-line plain-text label that never cuts a glyph: where its text does
// not fit, it shows the text shortened with "…" and the whole text as its
// tooltip. A layout may make it as narrow as "…".
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(QWidget *parent = nullptr, Qt::TextElideMode mode = Qt::ElideRight);

    // What the label stands for; text() is what it shows at its width.
    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }
    bool isElided() const { return text() != m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refit();

    QString m_fullText;
    Qt::TextElideMode m_mode;
};
