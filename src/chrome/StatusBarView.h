#pragma once

#include "preview/DocumentStatistics.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class PathBreadcrumbView;
class QLabel;

// The strip along the bottom of a document window: the path trail on the
// left; words, characters and reading time on the right. The figures are the
// view model's statistics, only formatted here; until there are any the
// right side is empty.
class StatusBarView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 24;
    // The most room the document's name keeps before the figures give way.
    static constexpr int longestKeptName = 320;

    explicit StatusBarView(QWidget *parent = nullptr);

    void setFileURL(const QUrl &fileURL);
    void setStatistics(const std::optional<DocumentStatistics> &statistics);

    PathBreadcrumbView *breadcrumb() const { return m_breadcrumb; }
    // The shown figures as "value label" texts, in order; empty without
    // statistics, and without those the bar has no room for.
    QStringList figureTexts() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshFigures();
    // Drops the figures the bar has no room for: characters first, then the
    // reading time, then the words; the document's name keeps its room.
    void fitFigures();

    PathBreadcrumbView *m_breadcrumb;
    QWidget *m_figures;
    QList<QPair<QLabel *, QLabel *>> m_items; // value, label
    QList<QWidget *> m_itemBoxes;             // each pair, as laid out
    std::optional<DocumentStatistics> m_statistics;
};
