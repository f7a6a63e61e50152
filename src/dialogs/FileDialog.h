#pragma once

#include <functional>
#include <vector>

#include <QRect>
#include <QString>
#include <QWidget>

class DirList;
class DriveList;
class FileList;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// What sets the open dialog and the save dialog apart; everything else they share.
struct FileDialogLayout {
    const char* name;
    QString caption;
    QSize clientTwips;
    QRect okButton;
    QRect cancelButton;
    QRect dir1;
    QRect drive1;
    QRect file1;
    QRect text1;
    QRect pathlabel;
    QRect progressBar1;
    QRect label1;  // empty when the dialog has no Label1
    QString initialText;
    bool okIsDefault;
    std::vector<const char*> tabOrder;

    static const FileDialogLayout& open();
    static const FileDialogLayout& save();
};

// A modeless file chooser: drive, directory and file lists, a file-name field, OK and Cancel.
// Closing it in any way unloads it: window and state are gone, and the next one starts afresh.
class FileDialog : public QWidget {
    Q_OBJECT
  public:
    // The lists start in `startIn`, or in the working directory when it is empty or cannot be
    // entered.
    FileDialog(const FileDialogLayout& layout, QWidget* owner, const QString& startIn = {});

    DriveList* Drive1() const { return m_drive1; }
    DirList* Dir1() const { return m_dir1; }
    FileList* File1() const { return m_file1; }
    QLineEdit* Text1() const { return m_text1; }
    QProgressBar* ProgressBar1() const { return m_progressBar1; }

    // The file name to use: the field's text, or, when it still shows the file last clicked,
    // that file's own name (which keeps the bytes of a name that is not UTF-8).
    QString fileName() const;
    // The file that name stands for: a path of its own when one was typed ("/…", "~/…"), else
    // the name in the directory list's folder.
    QString filePath() const;

    // What OK runs; the registry wires the load or the save in here.
    std::function<void(FileDialog&)> okAction;

    // Event handlers.
    void Form_Load();
    void Dir1_Change();
    void Drive1_Change();
    void File1_Click();
    void OKButton_Click();
    void CancelButton_Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showPath();

    const FileDialogLayout& m_layout;
    DriveList* m_drive1 = nullptr;
    DirList* m_dir1 = nullptr;
    FileList* m_file1 = nullptr;
    QLineEdit* m_text1 = nullptr;
    QLabel* m_pathlabel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progressBar1 = nullptr;
    QString m_clickedName;
};
