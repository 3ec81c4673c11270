/*
 * Builds the page range part of the export panel: a page estimate, a field for the range and a
 * list of content issues. Typing changes the settings through write(), while refresh() goes the
 * other way and brings the estimate and the issues up to date from the model. The constructor
 * creates the widgets first and ends with refresh(), which relies on them being there.
 */
#include "export_dialog/ExportPanelSections.h"

#include "export_dialog/PDFPreviewViewModel.h"
#include "platform/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace ExportPanelWidgets;

namespace {

// The error icon is returned after the switch, so a value outside the three enumerators also gets
// it and no path ends without a result.
std::pair<QString, QColor> severityIcon(ContentIssueSeverity severity)
{
    switch (severity) {
    case ContentIssueSeverity::info:
        return {QStringLiteral("info.circle"), QColor(0x0a, 0x84, 0xff)};
    case ContentIssueSeverity::warning:
        return {QStringLiteral("exclamationmark.triangle"), QColor(0xff, 0x95, 0x00)};
    case ContentIssueSeverity::error:
        break;
    }
    return {QStringLiteral("xmark.circle"), QColor(0xff, 0x45, 0x3a)};
}

} // namespace

PageRangeSection::PageRangeSection(PDFPreviewViewModel &model, QWidget *parent)
    : PanelSection(model, parent)
{
    QVBoxLayout *column = sectionColumn(8);

    auto *estimateRow = new QHBoxLayout;
    estimateRow->addWidget(secondaryLabel(QStringLiteral("Estimated:"), this));
    m_estimate = new QLabel(this);
    m_estimate->setObjectName(QStringLiteral("pageEstimate"));
    QFont medium = m_estimate->font();
    medium.setWeight(QFont::Medium);
    m_estimate->setFont(medium);
    estimateRow->addWidget(m_estimate);
    estimateRow->addStretch(1);
    column->addLayout(estimateRow);

    auto *rangeRow = new QHBoxLayout;
    rangeRow->addWidget(secondaryLabel(QStringLiteral("Pages:"), this));
    m_range = new QLineEdit(this);
    m_range->setObjectName(QStringLiteral("pageRangeField"));
    m_range->setPlaceholderText(QStringLiteral("All"));
    m_range->setFixedWidth(120);
    // Stored as typed; whatever reads the range decides what it means.
    connect(m_range, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Runs at each keystroke; the model's debounce keeps a preview from being built for each
        // one.
        write([&](ExportSettings &s) { s.pageRange = ExportPanelRules::pageRangeFor(text); });
    });
    rangeRow->addWidget(m_range);
    rangeRow->addStretch(1);
    column->addLayout(rangeRow);
    QLabel *help = secondaryLabel(QStringLiteral("Range: 1-3  Individual: 1,3,5  Combined: 1-3,5,7-9"), this, 0.8);
    QPalette faint = help->palette();
    QColor text(0xc4, 0xc6, 0xd0);
    text.setAlphaF(0.6);
    faint.setColor(QPalette::WindowText, text);
    help->setPalette(faint);
    column->addWidget(help);

    m_issues = new QWidget(this);
    m_issues->setObjectName(QStringLiteral("issueList"));
    m_issues->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the background and the rounded corners to the box; a rule without it
    // would pass down to the labels inside.
    m_issues->setStyleSheet(QStringLiteral("#issueList { background: rgba(196, 198, 208, 25); border-radius: 6px; }"));
    m_issueRows = new QVBoxLayout(m_issues);
    m_issueRows->setContentsMargins(8, 8, 8, 8);
    m_issueRows->setSpacing(6);
    column->addWidget(m_issues);
    refresh();
}

void PageRangeSection::refresh()
{
    const ExportSettings &settings = m_model.settings();
    // While a preview comes in, its pages still being drawn count too.
    const qsizetype pages = m_model.thumbnails().size() + m_model.loadingPageCount();
    // With 12 images in and 30 still to come, pages is 42, so the estimate does not creep up as
    // the images arrive.
    m_estimate->setText(ExportPanelRules::estimateText(ExportPanelRules::estimatedPages(pages, m_model.contentAnalysis()),
                                                       settings.pdfOptions.paginated));

    const QList<ContentIssue> issues = m_model.contentAnalysis() ? m_model.contentAnalysis()->issues
                                                                 : QList<ContentIssue>();
    // Has to come before the early return: with no issues at the first refresh the list equals the
    // empty one already shown, and the bare box would stay visible.
    m_issues->setVisible(!issues.isEmpty());
    if (issues == m_shownIssues)
        return;
    m_shownIssues = issues;
    // takeAt gives up the layout item but leaves its widget alive, so both are deleted. It returns
    // null once the layout is empty, which ends the loop.
    while (QLayoutItem *item = m_issueRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // mid() stops at the end of the list, so fewer issues than the limit need no check.
    for (const ContentIssue &issue : issues.mid(0, ExportPanelRules::shownIssues)) {
        auto *row = new QWidget(m_issues);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(6);
        const auto [symbol, colour] = severityIcon(issue.severity);
        auto *icon = new QLabel(row);
        icon->setPixmap(Icons::pixmap(symbol, 12, colour, devicePixelRatioF()));
        QLabel *text = secondaryLabel(issue.description, row, 0.85);
        text->setObjectName(QStringLiteral("issueText"));
        text->setWordWrap(true);
        // Aligned to the top, the icon stays beside the first line when a long description wraps.
        layout->addWidget(icon, 0, Qt::AlignTop);
        layout->addWidget(text, 1);
        m_issueRows->addWidget(row);
    }
    // Takes the full number of issues, not the number of rows; an empty text means no closing
    // label.
    const QString more = ExportPanelRules::moreIssuesText(issues.size());
    if (!more.isEmpty()) {
        QLabel *label = secondaryLabel(more, m_issues, 0.85);
        label->setObjectName(QStringLiteral("moreIssues"));
        m_issueRows->addWidget(label);
    }
}
