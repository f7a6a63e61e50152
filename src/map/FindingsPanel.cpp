#include "map/FindingsPanel.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include "frontline/PointGrid.h"

// The sentences' column measured wrapped at its width: the tree asks a row's height with no
// width, and a long sentence would then keep one line and be cut. The tree asks every row's
// height again whenever a row comes or goes: each text is measured once, and again only at
// another width or in another face.
class WrappedSentences : public QStyledItemDelegate {
  public:
    explicit WrappedSentences(QTreeView* view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto column = std::size_t(index.column());
        if (column >= m_sizes.size()) {
            return QStyledItemDelegate::sizeHint(option, index);
        }
        const int width = m_view->header()->sectionSize(kSentence);
        if (column == kSentence && width != m_width) {
            m_sizes.at(kSentence).clear();
            m_width = width;
        }
        const QString text = index.data().toString();
        auto& sizes = m_sizes.at(column);
        if (const auto kept = sizes.constFind(text); kept != sizes.cend()) {
            return *kept;
        }
        QStyleOptionViewItem wrapped = option;
        if (column == kSentence) {
            // The style wraps only within a whole rectangle: as high as any sentence needs.
            wrapped.rect = QRect(0, 0, width, 1 << 16);
        }
        const QSize size = QStyledItemDelegate::sizeHint(wrapped, index);
        if (sizes.size() > kKept) {
            sizes.clear();  // texts of findings long gone, as drags moved the crossings
        }
        sizes.insert(text, size);
        return size;
    }
    void forget() {
        for (auto& sizes : m_sizes) {
            sizes.clear();
        }
    }
    static constexpr std::size_t kSentence = 2;

  private:
    static constexpr qsizetype kKept = 4000;
    QTreeView* m_view;
    mutable std::array<QHash<QString, QSize>, 3> m_sizes;  // by column, each text's
    mutable int m_width = -1;                              // the sentences' column's, measured at
};

FindingsPanel::FindingsPanel(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("mapFindings"));
    setAccessibleName(QStringLiteral("Findings"));
    setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("Where"),
                     QStringLiteral("What happens, and how to fix it")});
    setRootIsDecorated(false);
    // A long sentence wraps onto more lines of its row rather than being cut; its tip has it
    // whole too.
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    m_sizes = new WrappedSentences(this);
    setItemDelegate(m_sizes);
    connect(header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column == int(WrappedSentences::kSentence)) {
            scheduleDelayedItemsLayout();  // the rows' heights again, at the new width
        }
    });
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
        m_sizes->forget();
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
