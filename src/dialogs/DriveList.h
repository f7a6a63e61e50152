#pragma once

#include <QComboBox>

// The drive list: one entry for each drive of DriveSource. Its change notification fires
// whenever its drive changes, chosen by the user or set by the program. A mount point too long
// for the list loses its middle, and stays whole in the tooltip.
class DriveList : public QComboBox {
    Q_OBJECT
  public:
    explicit DriveList(QWidget* parent = nullptr);

    // The root path of the drive shown.
    QString drive() const { return currentText(); }
    // Shows the drive that holds the path.
    void setDrive(const QString& path);

  signals:
    void driveChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
};
