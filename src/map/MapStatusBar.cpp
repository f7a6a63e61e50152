/*
 * Builds the map's status bar and turns values from the caller into what its controls show. The
 * constructor makes the controls, wires them to the signals, then lays them out in a grid. Data
 * runs two ways: the show methods put state into the controls, and the user's edits leave as
 * signals. Those that set an editable control block its signals meanwhile, so a value shown does
 * not come back as an edit. Buttons added later take their columns in order of the calls.
 */
#include "map/MapStatusBar.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include "frontline/FrontLineFormat.h"
#include "frontline/PointGrid.h"
#include "frontline/UnitConversion.h"
#include "map/ElidedLabel.h"

namespace {

// A control with its label before it, the label naming it for a screen reader too.
QWidget* labelled(const QString& caption, QWidget* control, QWidget* parent) {
    // The control is given to the box's layout, which makes the box its parent, whatever parent it
    // was made with. The buddy link is what makes the caption's & letter move the focus to the
    // control, so the letters must differ across the bar.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* label = new QLabel(caption, box);
    label->setBuddy(control);
    row->addWidget(label);
    row->addWidget(control);
    return box;
}

}  // namespace

MapStatusBar::MapStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    auto* place = new ElidedLabel(this);
    place->setObjectName(QStringLiteral("mapPlace"));
    place->setDescription(
        QStringLiteral("Grid units are what the editor's rows hold: the map area "
                       "is 0 to 640 across, 0 to 320 down. File units are what "
                       "the front-line file stores: 4 to a grid unit, grid 0, 0 "
                       "at file -640, -7040."));
    m_place = place;
    m_zoom = new QLabel(this);
    m_zoom->setObjectName(QStringLiteral("mapZoom"));
    m_selected = new QLabel(this);
    m_selected->setObjectName(QStringLiteral("mapSelected"));
    // The two warnings each on one line, cut after a whole word, the whole text in the tooltip
    // (and in the findings panel).
    const auto warning = [this](const char* name, const QString& text) {
        // Hidden explicitly, or the label would appear together with the bar. While hidden it
        // takes no room in the first row.
        auto* label = new ElidedLabel(this);
        label->setObjectName(QLatin1String(name));
        label->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
        label->setFullText(text);
        label->hide();
        return label;
    };
    m_unstored = warning("mapUnstored",
                         QStringLiteral("\u25CF Edits that Save will not write: see the findings"));
    m_changedOnDisk =
        warning("mapChangedOnDisk", QStringLiteral("\u25CF The file was changed by another program "
                                                   "since it was loaded: see the findings"));
    m_saving = new QProgressBar(this);
    m_saving->setObjectName(QStringLiteral("mapSaveProgress"));
    m_saving->setAccessibleName(QStringLiteral("Saved"));
    // The upper end is the progress after the last record of the last line, taken from the format
    // itself, so the bar is full exactly when the whole file is counted.
    m_saving->setRange(0, FrontLineFormat::progressAfter(FrontLineFormat::kLines *
                                                         FrontLineFormat::kRecordsPerLine));
    m_saving->setTextVisible(false);
    m_saving->setMaximumWidth(80);
    m_saving->hide();
    // How strongly the picture shows under the lines.
    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setObjectName(QStringLiteral("mapOpacity"));
    m_opacity->setAccessibleName(QStringLiteral("Picture opacity"));
    m_opacity->setRange(0, 100);
    // Set before the connection below, so the starting value is not announced as an edit.
    m_opacity->setValue(60);
    m_opacity->setMaximumWidth(100);
    connect(m_opacity, &QSlider::valueChanged, this, &MapStatusBar::opacityEdited);
    // Snapping: to a step of whole units, and to the other lines' points within a few pixels.
    m_snapStep = new QComboBox(this);
    m_snapStep->setObjectName(QStringLiteral("mapSnapStep"));
    m_snapStep->setAccessibleName(QStringLiteral("Snap to a step of"));
    // Filling an empty combo box selects its first entry and announces it; the connection comes
    // later, so this raises no snapChanged. The entries must stay plain whole numbers, as
    // snapStep() parses the text.
    m_snapStep->addItems({QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10")});
    m_snapPoints = new QCheckBox(QStringLiteral("to poi&nts"), this);
    m_snapPoints->setObjectName(QStringLiteral("mapSnapPoints"));
    m_snapPoints->setAccessibleName(QStringLiteral("Snap to the other lines' points"));
    connect(m_snapStep, &QComboBox::currentTextChanged, this, &MapStatusBar::snapChanged);
    connect(m_snapPoints, &QCheckBox::toggled, this, &MapStatusBar::snapChanged);
    // The picture's place by numbers, applied on Enter or when the focus leaves the box.
    const char* names[] = {"mapPictureX", "mapPictureY", "mapPictureScale"};
    const char* tips[] = {"Picture left edge (grid units)", "Picture top edge (grid units)",
                          "Picture scale (1: the map area)"};
    for (std::size_t i = 0; i < m_alignment.size(); ++i) {
        auto* field = new QDoubleSpinBox(this);
        field->setObjectName(QLatin1String(names[i]));
        field->setAccessibleName(QLatin1String(tips[i]));
        field->setToolTip(QLatin1String(tips[i]));
        // Decimals come before the range because the box rounds its bounds to them: with one
        // decimal, the scale's lower bound 0.01 would become 0. That bound keeps a scale of zero
        // or less from being entered.
        field->setDecimals(i == 2 ? 3 : 1);
        field->setRange(i == 2 ? 0.01 : -10000, i == 2 ? 100 : 10000);
        field->setSingleStep(i == 2 ? 0.01 : 1);
        field->setKeyboardTracking(false);  // 12.5 typed is 12.5, not 12 at the first key
        m_alignment[i] = field;
        // Only the number typed: the others are shown rounded, and go back as they were.
        const auto part = i == 0   ? PicturePlace::Part::X
                          : i == 1 ? PicturePlace::Part::Y
                                   : PicturePlace::Part::Scale;
        connect(field, &QDoubleSpinBox::valueChanged, this,
                [this, part](double value) { emit alignmentEdited(part, value); });
    }
    // Until this call the scale box would stand at 0.01, its lower bound, since the range pulled
    // the initial 0 up to it.
    showAlignment({});
    auto* choose = new QPushButton(QStringLiteral("Pi&cture…"), this);
    choose->setObjectName(QStringLiteral("mapChoosePicture"));
    choose->setAccessibleName(QStringLiteral("Choose the picture of the map"));
    connect(choose, &QPushButton::clicked, this, &MapStatusBar::pictureAsked);

    auto* rows = new QWidget(this);
    m_rows = new QGridLayout(rows);
    m_rows->setContentsMargins(2, 0, 2, 0);
    m_rows->setHorizontalSpacing(10);
    m_rows->setVerticalSpacing(2);
    // Its parts apart by a gap of their own: the style's layouts give a nested row none.
    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    // The place text gets twice the stretch of each warning; the labels without a stretch keep to
    // the size they need.
    first->addWidget(m_unstored, 1);
    first->addWidget(m_changedOnDisk, 1);
    first->addWidget(m_saving);
    first->addWidget(m_place, 2);
    first->addWidget(m_selected);
    first->addWidget(m_zoom);
    m_rows->addLayout(first, 0, 0, 1, -1);
    m_rows->addWidget(labelled(QStringLiteral("&Snap"), m_snapStep, rows), 1, 0);
    m_rows->addWidget(m_snapPoints, 1, 1);
    m_rows->addWidget(choose, 1, 2);
    // Columns 0 to 2 of the second row are taken above, so the first button added goes to column
    // 3.
    m_buttonsAt = 3;
    auto* third = new QHBoxLayout;
    third->setSpacing(12);
    third->addWidget(labelled(QStringLiteral("Opaci&ty"), m_opacity, rows));
    third->addWidget(labelled(QStringLiteral("Picture &x"), m_alignment[0], rows));
    third->addWidget(labelled(QStringLiteral("&y"), m_alignment[1], rows));
    third->addWidget(labelled(QStringLiteral("Sc&ale ×"), m_alignment[2], rows));
    third->addStretch(1);
    m_rows->addLayout(third, 2, 0, 1, -1);
    // Column 6 takes the spare width, which keeps the controls of the second row together at the
    // left. Buttons in columns 3 to 5 lie before it.
    m_rows->setColumnStretch(6, 1);
    // The rows are an ordinary status bar widget, so a message from showMessage() would hide them
    // while it lasts; showText() writes into the place label instead.
    addWidget(rows, 1);
}

// The button follows its action's text, state and tooltip. The first call puts its button in
// column 3, the next one in column 4, whichever of the two add methods is called.
void MapStatusBar::addModeButton(QAction* action) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    button->setObjectName(QStringLiteral("mapPictureModeButton"));
    m_rows->addWidget(button, 1, m_buttonsAt++);
}

void MapStatusBar::addHelpButton(QAction* action) {
    auto* button = new QToolButton(this);
    button->setDefaultAction(action);
    // Must follow setDefaultAction, which sets the button's text from the action. The action's own
    // text, less its & mark, becomes the name a screen reader says.
    button->setText(QStringLiteral("?"));
    button->setObjectName(QStringLiteral("mapShortcutsButton"));
    button->setAccessibleName(action->text().remove(u'&'));
    m_rows->addWidget(button, 1, m_buttonsAt++);
}

void MapStatusBar::showCursor(QPointF at) {
    // Rounded to the nearest whole unit, halves away from zero (12.5 gives 13, -0.5 gives -1),
    // then clamped so that a cursor far off the map cannot wrap around in the 16-bit cast.
    const qint16 x = qint16(std::clamp(std::lround(at.x()), -32768L, 32767L));
    const qint16 y = qint16(std::clamp(std::lround(at.y()), -32768L, 32767L));
    const auto fileX = UnitConversion::GridToFileX(x);
    const auto fileY = UnitConversion::GridToFileY(y);
    // A conversion without a result shows as "-", each axis on its own.
    const auto number = [](const NumberText::Int16Result& n) {
        return n ? QString::number(*n) : QStringLiteral("-");
    };
    // The cast holds because the constructor puts an ElidedLabel into m_place; the member's type
    // alone does not promise it.
    static_cast<ElidedLabel*>(m_place)->setFullText(
        QStringLiteral("grid ") + QString::number(x) + QStringLiteral(", ") + QString::number(y) +
        QStringLiteral(" · file ") + number(fileX) + QStringLiteral(", ") + number(fileY));
}

void MapStatusBar::showText(const QString& text) {
    static_cast<ElidedLabel*>(m_place)->setFullText(text);
}

void MapStatusBar::showRefusal(const QString& text) {
    // The text goes in before the alert, so that a screen reader asking for the label finds the
    // new words.
    showText(text);
    QAccessibleEvent alert(m_place, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void MapStatusBar::showZoom(double zoom) {
    m_zoom->setText(QStringLiteral("zoom %1").arg(zoom, 0, 'f', 1));
}

void MapStatusBar::showSelected(const std::vector<int>& rows, int line) {
    const QString of = line >= 1 ? QStringLiteral(" of line %1").arg(line) : QString();
    m_selected->setText(
        rows.empty()       ? QString()
        : rows.size() == 1 ? QStringLiteral("point %1%2").arg(PointGrid::rowLabel(rows.front()), of)
                           : QStringLiteral("%1 points%2").arg(rows.size()).arg(of));
}

void MapStatusBar::showUnstored(bool unstored) {
    m_unstored->setVisible(unstored);
}

void MapStatusBar::showChangedOnDisk(bool changed) {
    m_changedOnDisk->setVisible(changed);
}

// The boxes round what they are given and hold it to their range: an x of 12.34 shows as 12.3.
// What they show is therefore not the exact alignment, and must not be read back as such.
void MapStatusBar::showAlignment(PictureLayer::Alignment alignment) {
    const double values[] = {alignment.x, alignment.y, alignment.scale};
    for (std::size_t i = 0; i < m_alignment.size(); ++i) {
        const QSignalBlocker quiet(m_alignment[i]);
        m_alignment[i]->setValue(values[i]);
    }
}

void MapStatusBar::showOpacity(int percent) {
    const QSignalBlocker quiet(m_opacity);
    m_opacity->setValue(percent);
}

void MapStatusBar::showSaveProgress(int value) {
    // The value is set before the bar appears, so it does not show the progress of an earlier save
    // first.
    m_saving->setValue(value);
    m_saving->setVisible(value > 0);
}

void MapStatusBar::showSnap(int step, bool toPoints) {
    // Both are blocked before either changes, so no snapChanged goes out with one setting new and
    // the other old.
    const QSignalBlocker quietStep(m_snapStep);
    const QSignalBlocker quietPoints(m_snapPoints);
    // Picks the entry with this text: 5 selects "5". A step that is not in the list leaves the
    // choice as it was.
    m_snapStep->setCurrentText(QString::number(step));
    m_snapPoints->setChecked(toPoints);
}

int MapStatusBar::snapStep() const {
    return m_snapStep->currentText().toInt();
}

bool MapStatusBar::snapToPoints() const {
    return m_snapPoints->isChecked();
}
