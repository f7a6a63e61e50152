#pragma once

#include <QString>

class QWidget;

// The question before work that is not saved would be lost (Exit, closing the editor, Open):
// "Save the changes to FRNTLINE.DAT?" with Save, Discard and Cancel, each reached by the
// keyboard (Enter saves, Escape cancels), and what is unsaved said beneath it.
namespace UnsavedWorkQuestion {

enum class Answer { Save, Discard, Cancel };

// What is unsaved, as the question says it.
struct Unsaved {
    QString file;               // the file last loaded or saved; empty before any (the save
                                // dialog's own name then stands in)
    bool fileWritten = true;    // false for a new scenario's name that nothing was written to yet
    bool tableChanged = false;  // the lines differ from it
    bool mapChanged = false;    // the map's picture or settings differ from its map file
    bool rowsTyped = false;     // the grid holds rows typed and not stored
};

Answer ask(QWidget* parent, const Unsaved& unsaved);

}  // namespace UnsavedWorkQuestion
