#include "map/FindingsPanel.h"

#include <utility>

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
        QMetaObject::invokeMethod(
            this, [this, line, row] { emit chosen(line, row); }, Qt::QueuedConnection);
    };
    connect(this, &QTreeWidget::itemClicked, this, go);
    connect(this, &QTreeWidget::itemActivated, this, go);
}

void FindingsPanel::list(const std::vector<CheckFinding>& findings) {
    if (findings == m_listed) {
        return;  // as listed: a drag, a point chosen, a picture moved
    }
    // Only the rows that differ are written again; the others stay as they are. The first two
    // columns are fitted to their texts again only when one of those changed: fitting reads
    // every row.
    bool refit = false;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const CheckFinding& f = findings[i];
        if (i < m_listed.size() && m_listed[i] == f) {
            continue;
        }
        const QString where =
            f.line == 0 ? QStringLiteral("the file")
            : f.row >= 0
                ? QStringLiteral("line %1, point %2").arg(f.line).arg(PointGrid::rowLabel(f.row))
                : QStringLiteral("line %1").arg(f.line);
        QTreeWidgetItem* item =
            i < std::size_t(topLevelItemCount()) ? topLevelItem(int(i)) : new QTreeWidgetItem(this);
        const QString kind = CheckFinding::severityName(f.severity);
        for (const auto& [column, text] : {std::pair(0, kind), std::pair(1, where)}) {
            if (item->text(column) != text) {
                item->setText(column, text);
                refit = true;
            }
        }
        item->setText(2, f.text);
        item->setData(0, Qt::UserRole, f.line);
        item->setData(0, Qt::UserRole + 1, f.row);
        item->setToolTip(2, f.text);
    }
    while (topLevelItemCount() > int(findings.size())) {
        delete takeTopLevelItem(topLevelItemCount() - 1);
        refit = true;
    }
    m_listed = findings;
    if (refit) {
        resizeColumnToContents(0);
        resizeColumnToContents(1);
    }
}
