#pragma once

#include <QString>

class QWidget;

// The question before work that is not saved would be lost (Exit, closing the editor, Open):
// "Save the changes to FRNTLINE.DAT?" with Save, Discard and Cancel, each reached by the
// keyboard (Enter saves, Escape cancels), and what is unsaved said beneath it.
namespace UnsavedWorkQuestion {

enum class Answer { Save, Discard, Cancel };

// `file` is the file last loaded or saved (empty before any: the save dialog's own name then
// stands in), `fileWritten` false for a new scenario's name that nothing was written to yet;
// `tableChanged` whether the lines differ from it, `rowsTyped` whether the grid holds rows
// typed and not stored.
Answer ask(QWidget* parent, const QString& file, bool fileWritten, bool tableChanged,
           bool rowsTyped);

}  // namespace UnsavedWorkQuestion
