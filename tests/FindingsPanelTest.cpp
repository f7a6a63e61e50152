#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include <QApplication>
#include <QFont>

#include "frontline/CheckFinding.h"
#include "map/FindingsPanel.h"

namespace {

// A panel fitted from scratch to the same findings: what its first columns must measure.
std::vector<int> fittedWidths(const std::vector<CheckFinding>& findings, const QFont& font) {
    FindingsPanel fresh(nullptr);
    fresh.setFont(font);
    fresh.list(findings);
    fresh.resizeColumnToContents(0);
    fresh.resizeColumnToContents(1);
    return {fresh.columnWidth(0), fresh.columnWidth(1)};
}

// Each row as the user and a click see it: its three texts, its tip, and where it leads.
QStringList rowsOf(const FindingsPanel& panel) {
    QStringList rows;
    for (int i = 0; i < panel.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = panel.topLevelItem(i);
        rows << QStringList{item->text(0),
                            item->text(1),
                            item->text(2),
                            item->toolTip(2),
                            item->data(0, Qt::UserRole).toString(),
                            item->data(0, Qt::UserRole + 1).toString()}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

QStringList freshRows(const std::vector<CheckFinding>& findings) {
    FindingsPanel fresh(nullptr);
    fresh.list(findings);
    return rowsOf(fresh);
}

CheckFinding crossing(int line, int row, int other, double x) {
    CheckFinding f;
    f.severity = CheckFinding::Severity::Warning;
    f.kind = CheckFinding::Kind::Crossing;
    f.line = line;
    f.row = row;
    f.otherLine = other;
    f.x = x;
    f.text = QStringLiteral("line %1 crosses line %2 at grid %3").arg(line).arg(other).arg(x);
    return f;
}

}  // namespace

TEST(FindingsPanel, ItsFirstColumnsFitTheirTextsAfterEveryChangeOfTheList) {
    // Findings of every severity at places of every width, added, changed and taken away at
    // random: after each list the two columns are as wide as a panel fitted from scratch makes
    // them, the widest text gone or come, and again after the font changes.
    FindingsPanel panel(nullptr);
    std::mt19937 random(20270102);
    std::uniform_int_distribution<int> kinds(0, int(CheckFinding::Kind::NotFrontLines));
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    std::vector<CheckFinding> findings;
    const CheckFinding::Severity severities[] = {CheckFinding::Severity::Error,
                                                 CheckFinding::Severity::Warning,
                                                 CheckFinding::Severity::Note};
    for (int step = 0; step < 200; ++step) {
        const int what = findings.empty() ? 0 : pick(3);
        if (what == 0) {
            CheckFinding f;
            f.severity = severities[pick(3)];
            f.line = pick(21);     // 0: the file
            f.row = pick(30) - 1;  // -1: the whole line
            f.kind = CheckFinding::Kind(kinds(random));
            f.text = QStringLiteral("finding %1").arg(step);
            findings.insert(findings.begin() + pick(int(findings.size()) + 1), f);
        } else if (what == 1) {
            findings.erase(findings.begin() + pick(int(findings.size())));
        } else {
            CheckFinding& f = findings[std::size_t(pick(int(findings.size())))];
            f.severity = severities[pick(3)];
            if (pick(2) == 0) {
                f.line = pick(21);
                f.row = pick(30) - 1;
            } else {
                f.text = QStringLiteral("finding %1, changed").arg(step);  // the same one, reworded
            }
        }
        if (step == 150) {
            QFont larger = panel.font();
            larger.setPointSizeF(larger.pointSizeF() * 1.5);
            panel.setFont(larger);
        }
        panel.list(findings);
        ASSERT_EQ((std::vector<int>{panel.columnWidth(0), panel.columnWidth(1)}),
                  fittedWidths(findings, panel.font()))
            << "after step " << step << ", " << findings.size() << " findings";
        ASSERT_EQ(rowsOf(panel), freshRows(findings)) << "after step " << step;
    }
}

TEST(FindingsPanel, AFindingThatComesOrGoesIsOneRowAndTheOthersRowsStayAsTheyAre) {
    // Moving a point makes one crossing appear between others and rewords one; then one goes.
    // Only that row is put in or taken out, and only the reworded row is written again.
    FindingsPanel panel(nullptr);
    std::vector<CheckFinding> findings{crossing(1, 2, 5, 10), crossing(1, 4, 6, 20),
                                       crossing(1, 9, 7, 30), crossing(2, 3, 8, 40)};
    panel.list(findings);
    std::vector<const QTreeWidgetItem*> before;
    for (int i = 0; i < panel.topLevelItemCount(); ++i) {
        before.push_back(panel.topLevelItem(i));
    }
    QAbstractItemModel* model = panel.model();
    std::vector<int> inserted, removed, written;
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [&](const QModelIndex&, int first, int) { inserted.push_back(first); });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                     [&](const QModelIndex&, int first, int) { removed.push_back(first); });
    QObject::connect(
        model, &QAbstractItemModel::dataChanged, model,
        [&](const QModelIndex& from, const QModelIndex&) { written.push_back(from.row()); });

    findings.insert(findings.begin() + 1, crossing(1, 3, 9, 15));
    findings[3] = crossing(1, 9, 7, 31);
    panel.list(findings);
    EXPECT_EQ(rowsOf(panel), freshRows(findings));
    EXPECT_EQ(inserted, std::vector<int>{1});
    EXPECT_TRUE(removed.empty());
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](int row) { return row == 3; }));
    EXPECT_EQ(panel.topLevelItem(0), before[0]);
    EXPECT_EQ(panel.topLevelItem(2), before[1]);
    EXPECT_EQ(panel.topLevelItem(3), before[2]);
    EXPECT_EQ(panel.topLevelItem(4), before[3]);

    inserted.clear();
    written.clear();
    findings.erase(findings.begin() + 2);
    panel.list(findings);
    EXPECT_EQ(rowsOf(panel), freshRows(findings));
    EXPECT_EQ(removed, std::vector<int>{2});
    EXPECT_TRUE(inserted.empty());
    EXPECT_TRUE(written.empty());
}

TEST(FindingsPanel, ALongSentenceWrapsOntoMoreLinesOfItsRowAtAnyWidth) {
    CheckFinding changed;
    changed.severity = CheckFinding::Severity::Warning;
    changed.kind = CheckFinding::Kind::ChangedOnDisk;
    changed.text = QStringLiteral(
        "the file was changed by another program since it was loaded or saved here: Save asks "
        "before it writes over that program's work, and Reload takes it in instead of yours");
    FindingsPanel panel(nullptr);
    panel.list({changed, crossing(1, 0, 2, 100)});
    for (const int width : {700, 420, 320}) {
        panel.resize(width, 200);
        panel.show();
        QApplication::processEvents();
        // The row as tall as the sentence wrapped at its column's width, every word shown.
        const QModelIndex at = panel.model()->index(0, 2);
        const QRect cell = panel.visualRect(at);
        const QRect text = panel.fontMetrics().boundingRect(QRect(0, 0, cell.width() - 8, 10000),
                                                            Qt::TextWordWrap, changed.text);
        EXPECT_GE(cell.height(), text.height()) << "at " << width << " pixels";
        EXPECT_GT(text.height(), panel.fontMetrics().height()) << "at " << width << " pixels";
        EXPECT_LE(cell.right(), panel.viewport()->width()) << "at " << width << " pixels";
    }
    // Wide again, a short one keeps a row of one line.
    panel.resize(700, 200);
    QApplication::processEvents();
    EXPECT_LT(panel.visualRect(panel.model()->index(1, 2)).height(),
              2 * panel.fontMetrics().height());
}
