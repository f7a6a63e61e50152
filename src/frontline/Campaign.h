#pragma once

#include <vector>

#include <QString>
#include <QStringView>

// A campaign is a series of scenarios, each a folder with its own front-line file of the same
// name (SCEN01/FRNTLINE.DAT, SCEN02/FRNTLINE.DAT, ...). The campaign of one of them is found
// beside its folder: in the folders that share its parent, and in their sub-folders.
namespace Campaign {

// How deep below the parent folder the scenarios are looked for, and how many folders are
// looked into at most: a file whose folder lies in the home folder must not have the whole
// home folder read.
constexpr int kDepth = 3;
constexpr int kMostFolders = 2000;

// Whether `a` comes before `b` in natural order: runs of digits are compared as numbers
// ("SCEN2" before "SCEN10", "SCEN02" beside "SCEN2" by its text), the rest without regard to
// case, and names equal that way by their exact text.
bool naturalLess(QStringView a, QStringView b);

// The scenarios of the campaign that the front-line file at `file` (absolute) belongs to, as
// absolute paths: each front-line file of the same name (whatever its case) in a folder below
// the parent of `file`'s folder, in the natural order of the folders' names from the parent
// down. `file` is always among them; only `file` when nothing else is found.
std::vector<QString> of(const QString& file);

// A scenario's short name, as the map, the history and the findings name it: the folder its
// file lies in ("SCEN01"), or the file's name where it lies at the top.
QString nameOf(const QString& file);

}  // namespace Campaign
