/*
 * Lays out the bar with the path trail on the left and up to three formatted figures on the right,
 * and decides which figures fit. New statistics and a locale change go through refreshFigures(),
 * which writes the texts and then calls fitFigures(); a new file URL or a resize calls
 * fitFigures() alone. Both work on the boxes the constructor built, addressed by index, and a box
 * they leave hidden is left out of figureTexts(). Without statistics the whole group stays hidden.
 */
#include "chrome/StatusBarView.h"

#include "chrome/ChromeStyle.h"
#include "chrome/PathBreadcrumbView.h"
#include "chrome/StatusBarText.h"
#include "style/PaneBarFitting.h"
#include "style/StyleKit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

// The label has no parent yet; the layout it is added to gives it one, and with it an owner.
QLabel *figureLabel(const QColor &colour, QFont::Weight weight)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(ChromeStyle::systemFont(11, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

StatusBarView::StatusBarView(QWidget *parent)
    : QWidget(parent)
    , m_breadcrumb(new PathBreadcrumbView)
    , m_figures(new QWidget)
{
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);
    row->addWidget(m_breadcrumb, 1, Qt::AlignVCenter);
    row->addSpacing(16);
    row->addWidget(m_figures, 0, Qt::AlignVCenter);

    auto *figures = new QHBoxLayout(m_figures);
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(12);
    // This order fixes the indexes used elsewhere: 0 is words, 1 is characters, 2 is reading time.
    // refreshFigures() fills the values and fitFigures() ranks the boxes by these numbers, so a
    // change here must be made there too.
    for (const char *label : {"words", "chars", "read"}) {
        auto *box = new QWidget;
        auto *item = new QHBoxLayout(box);
        item->setContentsMargins(0, 0, 0, 0);
        item->setSpacing(3);
        QLabel *value = figureLabel(StyleKit::styleTextPrimary(), QFont::Medium);
        QLabel *text = figureLabel(ChromeStyle::withOpacity(StyleKit::styleTextSecondary(), 0.55), QFont::Normal);
        text->setText(QString::fromLatin1(label));
        item->addWidget(value);
        item->addWidget(text);
        figures->addWidget(box);
        m_items.append(qMakePair(value, text));
        m_itemBoxes.append(box);
    }
    m_figures->hide();
}

void StatusBarView::setFileURL(const QUrl &fileURL)
{
    m_breadcrumb->setFileURL(fileURL);
    // A longer or shorter name asks for other room.
    fitFigures();
}

void StatusBarView::setStatistics(const std::optional<DocumentStatistics> &statistics)
{
    m_statistics = statistics;
    refreshFigures();
}

QStringList StatusBarView::figureTexts() const
{
    QStringList texts;
    // isHidden() reads the explicit hidden flag, not whether the window is on screen, so the texts
    // can be read before the bar is first shown.
    if (m_figures->isHidden())
        return texts;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_itemBoxes[i]->isHidden())
            continue;
        texts << m_items[i].first->text() + QLatin1Char(' ') + m_items[i].second->text();
    }
    return texts;
}

void StatusBarView::refreshFigures()
{
    // The group is shown before the fit, which hides it again if no figure has room.
    m_figures->setVisible(m_statistics.has_value());
    if (!m_statistics)
        return;
    m_items[0].first->setText(StatusBarText::count(m_statistics->wordCount, locale()));
    m_items[1].first->setText(StatusBarText::count(m_statistics->characterCount, locale()));
    m_items[2].first->setText(StatusBarText::readingTime(m_statistics->wordCount));
    fitFigures();
}

void StatusBarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitFigures();
}

void StatusBarView::fitFigures()
{
    if (!m_statistics)
        return;
    // The document's name keeps its room whole (up to a point: a very long
    // name is shortened before every figure goes); the figures take what is
    // left, and the path's folders give way before them.
    const int pathRoom = qMin(m_breadcrumb->wholeNameWidth(), longestKeptName);
    const QMargins insets = layout()->contentsMargins();
    // The 16 repeats the spacing between trail and figures set in the constructor. A bar 500 wide
    // with a name 150 wide leaves 500 - 12 - 12 - 16 - 150 = 310 for the figures; a name 400 wide
    // counts as 320 and leaves 140.
    const int available = width() - insets.left() - insets.right() - 16 - pathRoom;
    PaneBarFitting::Bar bar;
    bar.spacing = m_figures->layout()->spacing();
    for (QWidget *box : std::as_const(m_itemBoxes))
        bar.controls << PaneBarFitting::Control{PaneBarFitting::preferredWidth(*box), 0};
    using PaneBarFitting::Fit;
    const QList<Fit> fits = PaneBarFitting::fit(bar, {{1, Fit::hidden}, {2, Fit::hidden}, {0, Fit::hidden}}, available);
    // Each box is set on every fit, so figures come back when the bar widens. The flag also
    // changes while the group itself is hidden, which lets the group's own visibility follow from
    // the boxes.
    for (qsizetype i = 0; i < m_itemBoxes.size(); ++i)
        m_itemBoxes[i]->setVisible(fits[i] != Fit::hidden);
    // With no figure left, the group takes no room either.
    m_figures->setVisible(std::any_of(m_itemBoxes.cbegin(), m_itemBoxes.cend(),
                                      [](QWidget *box) { return !box->isHidden(); }));
}

void StatusBarView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), StyleKit::styleSurfaceLow());
}

void StatusBarView::changeEvent(QEvent *event)
{
    // Counts follow a later change of the locale.
    if (event->type() == QEvent::LocaleChange)
        refreshFigures();
    QWidget::changeEvent(event);
}
