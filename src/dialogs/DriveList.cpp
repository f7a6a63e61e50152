/*
 * Fills a combo box once with the drive roots and keeps its selection, tooltip and notification in
 * step; painting shortens only the visible text, so the entries stay the full roots that drive()
 * returns.
 */
#include "dialogs/DriveList.h"

#include <QAbstractItemView>
#include <QDir>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "dialogs/DirectoryListing.h"
#include "dialogs/DriveSource.h"

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    const DriveSource& drives = DriveSource::current();
    const QStringList roots = drives.roots();
    addItems(roots);
    for (int i = 0; i < roots.size(); ++i) {
        setItemData(i, roots.at(i), Qt::ToolTipRole);
    }
    view()->setTextElideMode(Qt::ElideMiddle);
    setCurrentIndex(findText(drives.driveOf(DirectoryListing::startDirectory())));
    setToolTip(currentText());
    // Connected after the first selection, so construction emits no driveChanged.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        setToolTip(currentText());
        emit driveChanged();
    });
}

void DriveList::setDrive(const QString& path) {
    // Selecting the index already current emits nothing, which ends the repeat of
    // FileDialog::Drive1_Change.
    setCurrentIndex(findText(DriveSource::current().driveOf(path)));
    // Set here as well because FileDialog::Dir1_Change blocks this object's signals, and then the
    // connected handler does not run.
    setToolTip(currentText());
}

void DriveList::paintEvent(QPaintEvent*) {
    // As QComboBox paints itself, but with the text elided in the middle to fit.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect text =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText =
        fontMetrics().elidedText(option.currentText, Qt::ElideMiddle, text.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
