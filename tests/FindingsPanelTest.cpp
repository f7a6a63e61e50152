#include <gtest/gtest.h>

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

}  // namespace

TEST(FindingsPanel, ItsFirstColumnsFitTheirTextsAfterEveryChangeOfTheList) {
    // Findings of every severity at places of every width, added, changed and taken away at
    // random: after each list the two columns are as wide as a panel fitted from scratch makes
    // them, the widest text gone or come, and again after the font changes.
    FindingsPanel panel(nullptr);
    std::mt19937 random(20270102);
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
            f.text = QStringLiteral("finding %1").arg(step);
            findings.insert(findings.begin() + pick(int(findings.size()) + 1), f);
        } else if (what == 1) {
            findings.erase(findings.begin() + pick(int(findings.size())));
        } else {
            CheckFinding& f = findings[std::size_t(pick(int(findings.size())))];
            f.severity = severities[pick(3)];
            f.line = pick(21);
            f.row = pick(30) - 1;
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
    }
}
