#pragma once

#include "dialogs/FocusMarkedList.h"

#include "dialogs/DirectoryListing.h"

// The directory list, drawn the classic way: the path's ancestors from the root down to the
// directory itself, then its subdirectories, sorted. Opening an entry (double click, or Enter)
// goes there. Its change notification fires whenever the path changes, by the user or by the
// program. The directory is read once per change; the file list takes its files from the same
// reading.
class DirList : public FocusMarkedList {
    Q_OBJECT
  public:
    explicit DirList(QWidget* parent = nullptr);

    QString path() const { return m_path; }
    const DirectoryListing& listing() const { return m_listing; }
    // Moves to a directory; false, with nothing changed, when it cannot be entered.
    bool setPath(const QString& path);

  signals:
    void pathChanged();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void fill();

    QString m_path;
    DirectoryListing m_listing;
};
