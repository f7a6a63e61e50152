#pragma once

#include <QDateTime>
#include <QString>

class QWidget;

// The question before a save would write over a file that another program changed since this
// one loaded or saved it: "FRNTLINE.DAT was changed by another program since it was loaded."
// with when, and Overwrite, Reload, Merge (where the three can be merged) and Cancel (Escape
// cancels; Enter is no answer of its own, so that nothing is overwritten by a key pressed for
// something else).
namespace ChangedOnDiskQuestion {

enum class Answer { Overwrite, Reload, Merge, Cancel };

Answer ask(QWidget* parent, const QString& file, const QDateTime& changed, bool canMerge = false);

// Whether the user lets a reload throw away the changes made here: Reload and Cancel.
bool mayReload(QWidget* parent, const QString& file);

// Whether the user lets a save write the file again where another program deleted it, or moved
// it away, since it was loaded: Save and Cancel.
bool mayWriteAgain(QWidget* parent, const QString& file);

}  // namespace ChangedOnDiskQuestion
