#include "map/MapStatusBar.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include "frontline/PointGrid.h"
#include "frontline/UnitConversion.h"

MapStatusBar::MapStatusBar(QWidget* parent) : QStatusBar(parent) {
    m_place = new QLabel(this);
    m_place->setObjectName(QStringLiteral("mapPlace"));
    m_zoom = new QLabel(this);
    m_zoom->setObjectName(QStringLiteral("mapZoom"));
    m_selected = new QLabel(this);
    m_selected->setObjectName(QStringLiteral("mapSelected"));
    // How strongly the picture shows under the lines.
    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setObjectName(QStringLiteral("mapOpacity"));
    m_opacity->setAccessibleName(QStringLiteral("Picture opacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(60);
    m_opacity->setMaximumWidth(120);
    connect(m_opacity, &QSlider::valueChanged, this, &MapStatusBar::opacityEdited);
    // Snapping while a point is dragged: to a step of whole units, and to the other lines'
    // points within a few pixels.
    m_snapStep = new QComboBox(this);
    m_snapStep->setObjectName(QStringLiteral("mapSnapStep"));
    m_snapStep->setAccessibleName(QStringLiteral("Snap to a step of"));
    m_snapStep->addItems({QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10")});
    m_snapPoints = new QCheckBox(QStringLiteral("to points"), this);
    m_snapPoints->setObjectName(QStringLiteral("mapSnapPoints"));
    connect(m_snapStep, &QComboBox::currentTextChanged, this, &MapStatusBar::snapChanged);
    connect(m_snapPoints, &QCheckBox::toggled, this, &MapStatusBar::snapChanged);
    // The picture's place by numbers: its top-left corner and its scale.
    const char* names[] = {"mapPictureX", "mapPictureY", "mapPictureScale"};
    const char* tips[] = {"Picture left edge (grid units)", "Picture top edge (grid units)",
                          "Picture scale (1: the map area)"};
    for (std::size_t i = 0; i < m_alignment.size(); ++i) {
        auto* field = new QDoubleSpinBox(this);
        field->setObjectName(QLatin1String(names[i]));
        field->setAccessibleName(QLatin1String(tips[i]));
        field->setToolTip(QLatin1String(tips[i]));
        field->setDecimals(i == 2 ? 3 : 1);
        field->setRange(i == 2 ? 0.01 : -10000, i == 2 ? 100 : 10000);
        field->setSingleStep(i == 2 ? 0.01 : 1);
        m_alignment[i] = field;
        connect(field, &QDoubleSpinBox::valueChanged, this, [this] {
            emit alignmentEdited(
                {m_alignment[0]->value(), m_alignment[1]->value(), m_alignment[2]->value()});
        });
    }
    showAlignment({});
    m_unstored = new QLabel(
        QStringLiteral("\u25CF Grid edits that Save will not write: see the findings"), this);
    m_unstored->setObjectName(QStringLiteral("mapUnstored"));
    m_unstored->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    m_unstored->hide();
    auto* choose = new QPushButton(QStringLiteral("Picture…"), this);
    choose->setObjectName(QStringLiteral("mapChoosePicture"));
    connect(choose, &QPushButton::clicked, this, &MapStatusBar::pictureAsked);

    addWidget(m_unstored);
    addWidget(m_place, 1);
    addPermanentWidget(m_selected);
    addPermanentWidget(new QLabel(QStringLiteral("snap"), this));
    addPermanentWidget(m_snapStep);
    addPermanentWidget(m_snapPoints);
    addPermanentWidget(choose);
    addPermanentWidget(m_opacity);
    for (QDoubleSpinBox* field : m_alignment) {
        addPermanentWidget(field);
    }
    addPermanentWidget(m_zoom);
}

void MapStatusBar::showCursor(QPointF at) {
    const qint16 x = qint16(std::clamp(std::lround(at.x()), -32768L, 32767L));
    const qint16 y = qint16(std::clamp(std::lround(at.y()), -32768L, 32767L));
    const auto fileX = UnitConversion::GridToFileX(x);
    const auto fileY = UnitConversion::GridToFileY(y);
    m_place->setText(QStringLiteral("grid %1, %2   file %3, %4")
                         .arg(x)
                         .arg(y)
                         .arg(fileX ? QString::number(*fileX) : QStringLiteral("-"))
                         .arg(fileY ? QString::number(*fileY) : QStringLiteral("-")));
}

void MapStatusBar::showText(const QString& text) {
    m_place->setText(text);
}

void MapStatusBar::showZoom(double zoom) {
    m_zoom->setText(QStringLiteral("zoom %1").arg(zoom, 0, 'f', 1));
}

void MapStatusBar::showSelected(int row) {
    m_selected->setText(row >= 0 ? QStringLiteral("point %1").arg(PointGrid::rowLabel(row))
                                 : QString());
}

void MapStatusBar::showUnstored(bool unstored) {
    m_unstored->setVisible(unstored);
}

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

int MapStatusBar::snapStep() const {
    return m_snapStep->currentText().toInt();
}

bool MapStatusBar::snapToPoints() const {
    return m_snapPoints->isChecked();
}
