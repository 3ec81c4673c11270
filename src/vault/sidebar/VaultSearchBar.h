#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

// The search field under the header: any text in it (spaces too) puts the
// list in search mode; the clear button shows while there is text.
class VaultSearchBar : public QWidget
{
    Q_OBJECT

public:
    explicit VaultSearchBar(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QLineEdit *field() const { return m_field; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QLineEdit *m_field;
    QToolButton *m_clear;
};

// The bar that names the active tag filter in its colour and clears it.
class VaultTagFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit VaultTagFilterBar(QWidget *parent = nullptr);

    void setTag(const QString &tag);
    QString tag() const { return m_tag; }
    QToolButton *clearButton() const { return m_clear; }

Q_SIGNALS:
    void clearRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_tag;
    QLabel *m_label;
    QToolButton *m_clear;
};
