#include "dialogs/DriveList.h"

#include <QDir>

#include "dialogs/DriveSource.h"

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    const DriveSource& drives = DriveSource::current();
    addItems(drives.roots());
    setCurrentIndex(findText(drives.driveOf(QDir::currentPath())));
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::driveChanged);
}

void DriveList::setDrive(const QString& path) {
    setCurrentIndex(findText(DriveSource::current().driveOf(path)));
}
