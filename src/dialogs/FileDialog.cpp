#include "dialogs/FileDialog.h"

#include <algorithm>

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>

#include "dialogs/DirList.h"
#include "dialogs/DriveList.h"
#include "dialogs/DriveSource.h"
#include "dialogs/FileList.h"
#include "frontline/FileName.h"
#include "frontline/TypedPath.h"
#include "ui/AccessibleRoles.h"
#include "ui/AppIcon.h"
#include "ui/DefaultButtonLook.h"
#include "ui/FocusFrameButton.h"
#include "ui/Twips.h"

namespace {

QRect pixels(const QRect& twips) {
    return Twips::rect(twips.x(), twips.y(), twips.width(), twips.height());
}

template <class T>
T* place(T* widget, const char* name, const QRect& twips) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(pixels(twips));
    return widget;
}

}  // namespace

// The two control tables: Left, Top, Width, Height in twips.
const FileDialogLayout& FileDialogLayout::open() {
    static const FileDialogLayout layout{
        .name = "dialog",
        .caption = QStringLiteral("Open .dat file"),
        .clientTwips = QSize(7080, 4425),
        .okButton = {5640, 120, 1215, 375},
        .cancelButton = {5640, 600, 1215, 375},
        .dir1 = {2880, 600, 2415, 2565},
        .drive1 = {2880, 3360, 2415, 315},
        .file1 = {240, 840, 2295, 2820},
        .text1 = {240, 240, 2295, 375},
        .pathlabel = {2880, 120, 2415, 375},
        .progressBar1 = {240, 3960, 5055, 255},
        .label1 = {},
        .initialText = QStringLiteral("*.DAT"),
        .okIsDefault = false,
        .tabOrder = {"OKButton", "CancelButton", "Dir1", "Drive1", "File1", "Text1"},
    };
    return layout;
}

const FileDialogLayout& FileDialogLayout::save() {
    static const FileDialogLayout layout{
        .name = "Dialog1",
        .caption = QStringLiteral("Save .dat file"),
        .clientTwips = QSize(7035, 4380),
        .okButton = {5400, 120, 1215, 375},
        .cancelButton = {5400, 600, 1215, 375},
        .dir1 = {2760, 720, 2295, 2115},
        .drive1 = {2760, 3120, 2295, 315},
        .file1 = {120, 840, 2415, 2430},
        .text1 = {120, 360, 2415, 285},
        .pathlabel = {2760, 120, 2295, 375},
        .progressBar1 = {240, 3840, 5055, 255},
        .label1 = {120, 0, 1935, 255},
        .initialText = QStringLiteral("FRNTLINE.DAT"),
        .okIsDefault = true,
        .tabOrder = {"OKButton", "CancelButton", "Dir1", "File1", "Drive1", "Text1"},
    };
    return layout;
}

FileDialog::FileDialog(const FileDialogLayout& layout, QWidget* owner, const QString& startIn)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_layout(layout) {
    setObjectName(QLatin1String(layout.name));
    setWindowTitle(layout.caption);
    setWindowIcon(appIcon());
    AccessibleRoles::mark(this, QAccessible::Dialog);
    setAttribute(Qt::WA_DeleteOnClose);  // closing unloads: the next showing starts afresh
    const QSize client = Twips::size(layout.clientTwips.width(), layout.clientTwips.height());
    setFixedSize(client);
    setGeometry(QRect(QPoint(Twips::toPixels(2760), Twips::toPixels(3750)), client));

    m_ok = place(new FocusFrameButton(QStringLiteral("OK"), this), "OKButton", layout.okButton);
    m_cancel = place(new FocusFrameButton(QStringLiteral("Cancel"), this), "CancelButton",
                     layout.cancelButton);
    // Enter presses the focused button, else OK in the save dialog, else nothing.
    new DefaultButtonLook(this, layout.okIsDefault ? m_ok : nullptr);
    m_dir1 = place(new DirList(this, startIn), "Dir1", layout.dir1);
    m_drive1 = place(new DriveList(this), "Drive1", layout.drive1);
    m_drive1->setDrive(m_dir1->path());  // before its change handler is connected
    m_file1 = place(new FileList(this), "File1", layout.file1);
    m_file1->setDirectory(m_dir1->path(), m_dir1->listing());  // listed once Form_Load sets *.dat
    m_text1 = place(new QLineEdit(layout.initialText, this), "Text1", layout.text1);
    m_pathlabel = place(new QLabel(this), "pathlabel", layout.pathlabel);
    m_progressBar1 = place(new QProgressBar(this), "ProgressBar1", layout.progressBar1);
    m_progressBar1->setTextVisible(false);
    m_progressBar1->reset();
    m_drive1->setAccessibleName(QStringLiteral("Drive"));
    m_dir1->setAccessibleName(QStringLiteral("Folders"));
    m_file1->setAccessibleName(QStringLiteral("Files"));
    m_progressBar1->setAccessibleName(QStringLiteral("Progress"));
    if (!layout.label1.isEmpty()) {
        // The caption names the field, for a screen reader as for the eye.
        place(new QLabel(QStringLiteral("Input .dat file name"), this), "Label1", layout.label1)
            ->setBuddy(m_text1);
    } else {
        m_text1->setAccessibleName(QStringLiteral("File name"));
    }
    for (std::size_t i = 0; i + 1 < layout.tabOrder.size(); ++i) {
        setTabOrder(findChild<QWidget*>(QLatin1String(layout.tabOrder[i])),
                    findChild<QWidget*>(QLatin1String(layout.tabOrder[i + 1])));
    }

    connect(m_dir1, &DirList::pathChanged, this, &FileDialog::Dir1_Change);
    // A folder that cannot be entered says so where its files would be, not in a message.
    connect(m_dir1, &DirList::cannotEnter, this, [this](const QString& path, const QString& why) {
        m_file1->setProblem(QStringLiteral("\"%1\" cannot be opened: %2.")
                                .arg(FileName::shown(path.mid(path.lastIndexOf(u'/') + 1)), why));
    });
    connect(m_drive1, &DriveList::driveChanged, this, &FileDialog::Drive1_Change);
    connect(m_file1, &FileList::fileClicked, this, &FileDialog::File1_Click);
    connect(m_ok, &QPushButton::clicked, this, &FileDialog::OKButton_Click);
    connect(m_cancel, &QPushButton::clicked, this, &FileDialog::CancelButton_Click);

    m_ok->setFocus();
    Form_Load();
}

void FileDialog::Form_Load() {
    showPath();
    m_file1->setPattern(QStringLiteral("*.dat"));
}

void FileDialog::Dir1_Change() {
    m_file1->setDirectory(m_dir1->path(), m_dir1->listing());
    showPath();
    // The drive list shows the drive that holds the new path (leaving a mount point changes
    // it), without its change handler, which would move the directory list again.
    const QSignalBlocker quiet(m_drive1);
    m_drive1->setDrive(m_dir1->path());
}

void FileDialog::showPath() {
    // A long path loses its middle, where the folders in between are, and stays whole in the
    // tooltip.
    const QString path = FileName::shown(QDir::toNativeSeparators(m_dir1->path()));
    m_pathlabel->setToolTip(path);
    m_pathlabel->setAccessibleName(QStringLiteral("Folder %1").arg(path));
    m_pathlabel->setText(
        m_pathlabel->fontMetrics().elidedText(path, Qt::ElideMiddle, m_pathlabel->width()));
}

void FileDialog::Drive1_Change() {
    // A drive that is not ready is caught here without a message: the directory list keeps
    // its path, and the drive list goes back to the drive of that path (which, through its
    // change notification, runs this handler once more for the restored drive).
    const DriveSource& drives = DriveSource::current();
    const QString drive = m_drive1->drive();
    if (drives.isReady(drive)) {
        m_dir1->setPath(drives.currentDirectory(drive));
    }
    m_drive1->setDrive(m_dir1->path());
}

void FileDialog::File1_Click() {
    m_clickedName = m_file1->selectedName();
    m_text1->setText(FileName::shown(m_clickedName));
}

QString FileDialog::fileName() const {
    const QString text = m_text1->text();
    return !m_clickedName.isEmpty() && text == FileName::shown(m_clickedName) ? m_clickedName
                                                                              : text;
}

QString FileDialog::filePath() const {
    return TypedPath::resolve(m_dir1->path(), fileName(), QDir::homePath());
}

void FileDialog::OKButton_Click() {
    if (okAction) {
        okAction(*this);
    }
}

void FileDialog::CancelButton_Click() {
    close();
}

void FileDialog::keyPressEvent(QKeyEvent* event) {
    // Enter presses the focused button, else the default button if the dialog has one. Esc
    // does nothing: neither dialog has a cancel key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else if (m_layout.okIsDefault) {
            m_ok->click();
        }
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        return;
    }
    QWidget::keyPressEvent(event);
}

void FileDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The fixed place can put part of the dialog off the screen (at 200 % the save dialog
    // reaches 90 pixels below it): moved just enough to show it whole, or to its top-left
    // corner where it is larger than the screen.
    if (const QScreen* shownOn = screen()) {
        const QRect area = shownOn->availableGeometry();
        const QRect frame = frameGeometry();
        QPoint shift;
        shift.setX(frame.right() > area.right() ? area.right() - frame.right() : 0);
        shift.setY(frame.bottom() > area.bottom() ? area.bottom() - frame.bottom() : 0);
        shift.setX(std::max(shift.x(), area.left() - frame.left()));
        shift.setY(std::max(shift.y(), area.top() - frame.top()));
        if (!shift.isNull()) {
            move(pos() + shift);
        }
    }
    // Mark the focused control from the start, not only after the first Tab: showing a window
    // clears this, and the style draws focus frames only with it.
    setAttribute(Qt::WA_KeyboardFocusChange);
}
