#pragma once

class QWidget;

// What the editor asks of the program around it, which knows the other windows: Open (the
// preview, then the open dialog), Save (the save dialog) and a save straight over the file being
// worked on (Save in the question before work is lost). The workbench that makes the editor
// answers; the editor reaches no other window itself.
class EditorActions {
  public:
    virtual ~EditorActions() = default;

    // The preview shown, then the open dialog in front of it; both modeless.
    virtual void showPreviewAndOpenDialog() = 0;
    // The save dialog shown and in front; it closes (and is destroyed) when it ends.
    virtual QWidget& showSaveDialog() = 0;
    // As Ctrl+S: over the file loaded or last saved, every question shown over `over`; with no
    // such file, the save dialog instead. True when the file was written.
    virtual bool saveWork(QWidget& over) = 0;
};
