#include "style/DialogFitting.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QTreeView>

namespace {

// Window managers draw the title in a bold face a little larger than the
// application's, beside an icon and three buttons.
constexpr qreal TitleFontScale = 1.2;
constexpr int TitleBarChrome = 170;
constexpr int ColumnPadding = 28;
constexpr int FileDialogWidth = 860;
constexpr int FileDialogHeight = 540;
constexpr auto FittedProperty = "tpDialogFitted";

bool fitOnce(QWidget &dialog)
{
    if (dialog.property(FittedProperty).toBool())
        return false;
    dialog.setProperty(FittedProperty, true);
    return true;
}

} // namespace

DialogFitting::DialogFitting(QObject *parent)
    : QObject(parent)
{
}

int DialogFitting::widthForTitle(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * TitleFontScale);
    return QFontMetrics(font).horizontalAdvance(title) + TitleBarChrome;
}

void DialogFitting::fitMessageBox(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid || box.windowTitle().isEmpty() || !fitOnce(box))
        return;
    // The box sizes itself from its layout each time it is shown; a spacer
    // as wide as the title is the one way to widen it.
    const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
    grid->addItem(new QSpacerItem(widthForTitle(box.windowTitle()) - margins, 0, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void DialogFitting::fitFileDialog(QFileDialog &dialog)
{
    // A desktop (portal) dialog has no widgets of ours to fit.
    auto *details = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!details || !fitOnce(dialog))
        return;
    const QFontMetrics metrics(details->font());
    QHeaderView *header = details->header();
    const QString sampleValue[] = {
        QString(),
        QLocale().formattedDataSize(1023 * 1024 + 1000),
        QStringLiteral("Markdown document"),
        QLocale().toString(QDateTime(QDate(2026, 12, 30), QTime(23, 59)), QLocale::ShortFormat),
    };
    for (int column = 1; column < header->count() && column < 4; ++column) {
        const QString heading = details->model()->headerData(column, Qt::Horizontal).toString();
        const int wanted = qMax(metrics.horizontalAdvance(heading), metrics.horizontalAdvance(sampleValue[column]));
        header->resizeSection(column, qMax(header->sectionSize(column), wanted + ColumnPadding));
    }
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setStretchLastSection(false);
    dialog.resize(dialog.size().expandedTo(QSize(FileDialogWidth, FileDialogHeight)));
}

bool DialogFitting::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        if (auto *box = qobject_cast<QMessageBox *>(watched))
            fitMessageBox(*box);
        else if (auto *files = qobject_cast<QFileDialog *>(watched))
            fitFileDialog(*files);
    }
    return QObject::eventFilter(watched, event);
}
