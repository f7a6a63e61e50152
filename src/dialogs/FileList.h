#pragma once

#include <QListWidget>

// The files of one directory whose names match a pattern, without regard to letter case,
// sorted, at most one selected. Selecting a file by mouse or keyboard raises fileClicked; a
// double click selects and does nothing more.
class FileList : public QListWidget {
    Q_OBJECT
  public:
    explicit FileList(QWidget* parent = nullptr);

    QString directory() const { return m_directory; }
    void setDirectory(const QString& directory);
    void setPattern(const QString& pattern);
    // The bare name of the selected file, or an empty text.
    QString selectedName() const;

  signals:
    void fileClicked();

  private:
    void fill();

    QString m_directory;
    QString m_pattern = QStringLiteral("*.*");
    bool m_filling = false;
};
