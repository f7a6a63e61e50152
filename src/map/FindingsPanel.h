#pragma once

#include <array>
#include <map>
#include <vector>

#include <QTreeWidget>

#include "frontline/CheckFinding.h"

// The list of what the target program will read and what Save will do, as the user works:
// each finding's kind, place and sentence (the whole sentence in the row's tip). Only the rows
// that differ from what it shows are written again. A click or Enter on one asks to go to its
// line and row.
class WrappedSentences;

class FindingsPanel : public QTreeWidget {
    Q_OBJECT
  public:
    explicit FindingsPanel(QWidget* parent);

    void list(const std::vector<CheckFinding>& findings);

  signals:
    // Queued: going to a line draws the map and this list again.
    void chosen(int line, int row);

  protected:
    void changeEvent(QEvent* event) override;

  private:
    // The first two columns as wide as their widest text, as fitting them to their contents
    // makes them, from the texts they hold and the width of each, without reading every row.
    void count(int column, const QString& text, int by, QTreeWidgetItem* item);
    void fit(int column);

    WrappedSentences* m_sizes = nullptr;             // how tall and wide each text is drawn
    std::vector<CheckFinding> m_listed;              // what the rows show
    std::array<std::map<QString, int>, 2> m_texts;   // in the first two columns, how many rows each
    std::array<std::map<QString, int>, 2> m_widths;  // the width each of those needs
};
