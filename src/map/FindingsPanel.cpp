#include "map/FindingsPanel.h"

#include <algorithm>
#include <set>
#include <tuple>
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

namespace {

// What a finding is about, whatever its sentence says: a row that shows the same finding is kept
// and only its texts written again.
auto identity(const CheckFinding& f) {
    return std::tuple(f.kind, f.severity, f.line, f.row, f.otherLine);
}

}  // namespace

void FindingsPanel::list(const std::vector<CheckFinding>& findings) {
    if (findings == m_listed) {
        return;  // as listed: a drag, a point chosen, a picture moved
    }
    // A finding that came or went is a row put in or taken out where it is; the rows of the
    // others stay, and only the texts that differ are written again.
    std::set<decltype(identity(findings.front()))> still;
    for (const CheckFinding& f : findings) {
        still.insert(identity(f));
    }
    std::array<bool, 2> refit{};
    std::size_t old = 0;
    int at = 0;
    const auto takeOut = [&] {
        QTreeWidgetItem* gone = takeTopLevelItem(at);
        count(0, gone->text(0), -1, gone);
        count(1, gone->text(1), -1, gone);
        delete gone;
        refit = {true, true};
        ++old;
    };
    for (const CheckFinding& f : findings) {
        while (old < m_listed.size() && !still.count(identity(m_listed[old]))) {
            takeOut();
        }
        const bool kept = old < m_listed.size() && identity(m_listed[old]) == identity(f);
        if (kept && m_listed[old] == f) {
            ++old;
            ++at;
            continue;
        }
        const QString where =
            f.line == 0 ? QStringLiteral("the file")
            : f.row >= 0
                ? QStringLiteral("line %1, point %2").arg(f.line).arg(PointGrid::rowLabel(f.row))
                : QStringLiteral("line %1").arg(f.line);
        const QString kind = CheckFinding::severityName(f.severity);
        if (!kept) {
            // Filled before it is put in, so that the view lays it out once.
            auto* item = new QTreeWidgetItem({kind, where, f.text});
            item->setToolTip(2, f.text);
            item->setData(0, Qt::UserRole, f.line);
            item->setData(0, Qt::UserRole + 1, f.row);
            insertTopLevelItem(at, item);
            count(0, kind, 1, item);
            count(1, where, 1, item);
            refit = {true, true};
            ++at;
            continue;
        }
        ++old;
        QTreeWidgetItem* item = topLevelItem(at);
        for (const auto& [column, text] : {std::pair(0, kind), std::pair(1, where)}) {
            if (item->text(column) != text) {
                count(column, item->text(column), -1, item);
                item->setText(column, text);
                count(column, text, 1, item);
                refit.at(std::size_t(column)) = true;
            }
        }
        if (item->text(2) != f.text) {
            item->setText(2, f.text);
            item->setToolTip(2, f.text);
        }
        ++at;
    }
    while (at < topLevelItemCount()) {
        takeOut();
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
