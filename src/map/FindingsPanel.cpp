#include "map/FindingsPanel.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QHeaderView>
#include <QStyleOptionViewItem>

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
    // Only the rows that differ are written again; the others stay as they are.
    std::array<bool, 2> refit{};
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
        const bool made = i >= std::size_t(topLevelItemCount());
        QTreeWidgetItem* item = made ? new QTreeWidgetItem(this) : topLevelItem(int(i));
        const QString kind = CheckFinding::severityName(f.severity);
        for (const auto& [column, text] : {std::pair(0, kind), std::pair(1, where)}) {
            if (made || item->text(column) != text) {
                if (!made) {
                    count(column, item->text(column), -1, item);
                }
                item->setText(column, text);
                count(column, text, 1, item);
                refit.at(std::size_t(column)) = true;
            }
        }
        item->setText(2, f.text);
        item->setData(0, Qt::UserRole, f.line);
        item->setData(0, Qt::UserRole + 1, f.row);
        item->setToolTip(2, f.text);
    }
    while (topLevelItemCount() > int(findings.size())) {
        QTreeWidgetItem* last = takeTopLevelItem(topLevelItemCount() - 1);
        count(0, last->text(0), -1, last);
        count(1, last->text(1), -1, last);
        delete last;
        refit = {true, true};
    }
    m_listed = findings;
    for (int column = 0; column < 2; ++column) {
        if (refit.at(std::size_t(column))) {
            fit(column);
        }
    }
}

void FindingsPanel::count(int column, const QString& text, int by, QTreeWidgetItem* item) {
    auto& texts = m_texts.at(std::size_t(column));
    const int now = texts[text] += by;
    if (now <= 0) {
        texts.erase(text);
        return;
    }
    auto& widths = m_widths.at(std::size_t(column));
    if (!widths.count(text)) {
        // Measured once for each text, as the view measures a row when it fits a column.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex index = indexFromItem(item, column);
        widths[text] = itemDelegateForIndex(index)->sizeHint(option, index).width();
    }
}

void FindingsPanel::fit(int column) {
    int width = header()->isHidden() ? 0 : header()->sectionSizeHint(column);
    const auto& widths = m_widths.at(std::size_t(column));
    for (const auto& [text, rows] : m_texts.at(std::size_t(column))) {
        width = std::max(width, widths.at(text));
    }
    if (width != columnWidth(column)) {
        setColumnWidth(column, width);
    }
}

void FindingsPanel::changeEvent(QEvent* event) {
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Every text measured again in the new face.
        for (int column = 0; column < 2; ++column) {
            m_widths.at(std::size_t(column)).clear();
            for (int i = 0; i < topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = topLevelItem(i);
                count(column, item->text(column), 0, item);
            }
            fit(column);
        }
    }
}
