/*
 * Shows findings as flat rows and turns a click or an activation into the chosen signal. list
 * rebuilds the rows and stores each finding's line and row in the first column's user data, where
 * the handler reads them back.
 */
#include "map/FindingsPanel.h"

#include "frontline/PointGrid.h"

FindingsPanel::FindingsPanel(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("mapFindings"));
    setAccessibleName(QStringLiteral("Findings"));
    setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("Where"),
                     QStringLiteral("What happens, and how to fix it")});
    setRootIsDecorated(false);
    setUniformRowHeights(true);  // the whole sentence is in each row's tip
    const auto go = [this](QTreeWidgetItem* item) {
        const int line = item->data(0, Qt::UserRole).toInt();
        const int row = item->data(0, Qt::UserRole + 1).toInt();
        // The item may be deleted by list before the queued call runs, so the call captures the
        // two numbers and not the item.
        QMetaObject::invokeMethod(
            this, [this, line, row] { emit chosen(line, row); }, Qt::QueuedConnection);
    };
    connect(this, &QTreeWidget::itemClicked, this, go);
    connect(this, &QTreeWidget::itemActivated, this, go);
}

void FindingsPanel::list(const std::vector<CheckFinding>& findings) {
    clear();
    for (const CheckFinding& f : findings) {
        const QString where =
            f.line == 0 ? QStringLiteral("the file")
            : f.row >= 0
                ? QStringLiteral("line %1, point %2").arg(f.line).arg(PointGrid::rowLabel(f.row))
                : QStringLiteral("line %1").arg(f.line);
        auto* item =
            new QTreeWidgetItem(this, {CheckFinding::severityName(f.severity), where, f.text});
        item->setData(0, Qt::UserRole, f.line);
        item->setData(0, Qt::UserRole + 1, f.row);
        item->setToolTip(2, f.text);
    }
    resizeColumnToContents(0);
    resizeColumnToContents(1);
}
