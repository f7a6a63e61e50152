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
    // The bare name of the selected file, or an empty text.
    QString selectedName() const;

  signals:
    void fileClicked();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fill();

    QString m_directory;
    QStringList m_files;
    QString m_pattern;
    bool m_filling = false;
};
