#pragma once

#include <vector>

#include "dialogs/DirectoryListing.h"
#include "dialogs/FocusMarkedList.h"

// The directory list, drawn the classic way: the path's ancestors from the root down to the
// directory itself, then its subdirectories, sorted, each indented by its depth (by geometry,
// so that the names are read whole, and a name still cut is whole in its tooltip). Opening an
// entry (double click, or Enter) goes there. Its change notification fires whenever the path
// changes, by the user or by the program. The directory is read once per change; the file list
// takes its files from the same reading. Paths keep the bytes of names that are not UTF-8.
class DirList : public FocusMarkedList {
    Q_OBJECT
  public:
    // Starts in `start`, or in the working directory when none is given or it cannot be
    // entered.
    explicit DirList(QWidget* parent = nullptr, const QString& start = {});

    QString path() const { return m_path; }
    const DirectoryListing& listing() const { return m_listing; }
    // Moves to a directory; false, with nothing changed, when it cannot be entered.
    bool setPath(const QString& path);

  signals:
    void pathChanged();
    // An entry was opened that cannot be entered, and why.
    void cannotEnter(const QString& path, const QString& why);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void measureNames();
    void fitIndent();
    void open(const QString& path);
    void fill();

    QString m_path;
    DirectoryListing m_listing;
    std::vector<int> m_needs;  // by depth: the width its widest entry needs, unindented
};
