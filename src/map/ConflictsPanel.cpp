/*
 * Lists a merge's conflicts and passes on what the user picks, changing nothing in the session
 * itself. showMerge copies from the session which rows can be chosen for, and followSelection sets
 * the buttons by the current row. Two numberings are in play: a row counts all conflicts, while k
 * counts only the choosable ones, and m_choosable maps k to row. conflictChosen carries a row,
 * choiceAsked a k. After a choice the panel shows the new state only once showMerge is called
 * again.
 */
#include "map/ConflictsPanel.h"

#include <algorithm>
#include <array>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "session/Session.h"

namespace {

QString chosenText(FileMerge::Choice choice) {
    switch (choice) {
        case FileMerge::Choice::Ours:
            return QStringLiteral("ours taken");
        case FileMerge::Choice::Theirs:
            return QStringLiteral("theirs taken");
        case FileMerge::Choice::Both:
            return QStringLiteral("both taken");
        case FileMerge::Choice::ByHand:
            return QStringLiteral("done by hand");
        // Open leaves the switch for the return below, which also serves a value outside the enum.
        case FileMerge::Choice::Open:
            break;
    }
    return QStringLiteral("open");
}

}  // namespace

ConflictsPanel::ConflictsPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mergePanel"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("mergeConflicts"));
    m_list->setAccessibleName(QStringLiteral("Conflicts"));
    m_list->setHeaderLabels(
        {QStringLiteral("Where"), QStringLiteral("What each side made of it"), QStringLiteral("")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(false);
    auto* buttons = new QHBoxLayout;
    // The order is fixed: followSelection reaches the "Take both" button as number 2 of m_buttons.
    const std::array<std::tuple<const char*, QString, FileMerge::Choice>, 4> choices{
        std::tuple("takeOurs", QStringLiteral("Take &ours"), FileMerge::Choice::Ours),
        std::tuple("takeTheirs", QStringLiteral("Take &theirs"), FileMerge::Choice::Theirs),
        std::tuple("takeBoth", QStringLiteral("Take &both"), FileMerge::Choice::Both),
        std::tuple("doneByHand", QStringLiteral("&Done by hand"), FileMerge::Choice::ByHand)};
    for (const auto& [name, text, choice] : choices) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setEnabled(false);
        // The lambda keeps its own copy, since `choices` is gone once the constructor returns.
        const FileMerge::Choice asked = choice;
        connect(button, &QPushButton::clicked, this, [this, asked] {
            const int row = m_list->currentIndex().row();
            // The place of the row in m_choosable is k: with choosable rows 0, 2 and 5, row 2
            // gives k = 1. A row that is not among them asks for nothing.
            const auto at = std::find(m_choosable.begin(), m_choosable.end(), row);
            if (at != m_choosable.end()) {
                emit choiceAsked(int(at - m_choosable.begin()), asked);
            }
        });
        buttons->addWidget(button);
        m_buttons.push_back(button);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    // Chosen by the keys or by a click, also on the row already current.
    const auto chosen = [this] {
        // The buttons are set before the signal goes out, so they already fit the row when a
        // listener runs. A click on another row comes here twice, by both connections, so
        // listeners must bear a repeated conflictChosen.
        followSelection();
        if (m_list->currentIndex().isValid()) {
            emit conflictChosen(m_list->currentIndex().row());
        }
    };
    connect(m_list, &QTreeWidget::currentItemChanged, this, chosen);
    connect(m_list, &QTreeWidget::itemClicked, this, chosen);
}

void ConflictsPanel::showMerge(const Session& session) {
    const std::vector<FileMerge::Conflict>& conflicts = session.mergeConflicts();
    // Clearing the list or setting its current item would otherwise emit currentItemChanged, and a
    // mere refresh would then send conflictChosen as if the user had picked a row.
    const QSignalBlocker quiet(m_list);
    // The first two columns are filled only when the number of conflicts changes; otherwise the
    // rows stay, the current one with them, and just the last column is written again.
    if (m_list->topLevelItemCount() != int(conflicts.size())) {
        m_list->clear();
        for (const FileMerge::Conflict& conflict : conflicts) {
            // "line 1, points 03 to 04: ours (373,70); theirs (372,71); base (372,70)"
            const QString text = conflict.text();
            // Only conflicts of points are split at the first ": ", the place going left and the
            // sides right. With -1 the whole text stands in the first column.
            const qsizetype colon = conflict.where == FileMerge::Conflict::Where::Points
                                        ? text.indexOf(QStringLiteral(": "))
                                        : -1;
            auto* row = new QTreeWidgetItem(m_list, {colon < 0 ? text : text.left(colon),
                                                     colon < 0 ? QString() : text.mid(colon + 2)});
            row->setToolTip(1, text);
        }
    }
    m_choosable = session.choosable();
    m_bothAllowed.clear();
    // m_bothAllowed gets its entries in row order but is read by k, so m_choosable must be in
    // ascending order for the two to match.
    for (std::size_t i = 0; i < conflicts.size(); ++i) {
        const auto at = std::find(m_choosable.begin(), m_choosable.end(), int(i));
        QTreeWidgetItem* row = m_list->topLevelItem(int(i));
        if (at == m_choosable.end()) {
            row->setText(2, QStringLiteral("fix in the editor"));
            continue;
        }
        const std::size_t k = std::size_t(at - m_choosable.begin());
        // A k beyond the end of the session's choices counts as still open.
        row->setText(2, k < session.choices().size() ? chosenText(session.choices()[k])
                                                     : chosenText(FileMerge::Choice::Open));
        m_bothAllowed.push_back(FileMerge::bothCanBeTaken(conflicts[i].clash));
    }
    // Newly filled rows have no current one, so the first is taken.
    if (!m_list->currentIndex().isValid() && m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    // Needed here because the list's signals are blocked, and the choosable rows may have changed
    // under the same current row.
    followSelection();
}

void ConflictsPanel::followSelection() {
    // Without a current item the row is -1, which matches no conflict, and all the buttons go off.
    const int row = m_list->currentIndex().row();
    const auto at = std::find(m_choosable.begin(), m_choosable.end(), row);
    const bool choosable = at != m_choosable.end();
    for (QPushButton* button : m_buttons) {
        button->setEnabled(choosable);
    }
    if (choosable) {
        // "Take both" needs more than a choosable row: this conflict must also allow both sides.
        // It comes after the loop, which has just switched the button on with the others.
        m_buttons.at(2)->setEnabled(m_bothAllowed.at(std::size_t(at - m_choosable.begin())));
    }
}
