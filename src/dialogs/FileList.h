#pragma once

#include "dialogs/FocusMarkedList.h"

#include "dialogs/DirectoryListing.h"

// The files of one directory whose names match a pattern, without regard to letter case,
// sorted, at most one selected. Selecting a file by mouse or keyboard raises fileClicked; a
// double click selects and does nothing more. It lists nothing until it has a pattern, and it
// takes its files from the directory list's reading of the directory.
class FileList : public FocusMarkedList {
    Q_OBJECT
  public:
    explicit FileList(QWidget* parent = nullptr);

    QString directory() const { return m_directory; }
    void setDirectory(const QString& directory, const DirectoryListing& listing);
    void setPattern(const QString& pattern);
    // The bare name of the selected file, or an empty text; a name that is not UTF-8 keeps its
    // bytes (FileName), and is shown with U+FFFD where they stand.
    QString selectedName() const;
    // What the list says in place of files: a folder that cannot be read or entered, and why.
    // An empty text clears it; a new directory does too.
    void setProblem(const QString& problem);
    QString problem() const { return m_problem; }

  signals:
    void fileClicked();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void fill();

    QString m_directory;
    QStringList m_files;
    QString m_pattern;
    QString m_problem;
    bool m_filling = false;
};
