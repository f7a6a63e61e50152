#pragma once

#include <array>

#include <QStatusBar>

#include "map/PictureLayer.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSlider;

// The map window's status bar: where the cursor is, the point chosen, the snapping, the
// picture (chosen, its opacity and place by numbers), the zoom, and in red a mark while the
// grid holds edits that Save would not write.
class MapStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    explicit MapStatusBar(QWidget* parent);

    void showCursor(QPointF at);
    void showText(const QString& text);
    void showZoom(double zoom);
    void showSelected(int row);
    void showUnstored(bool unstored);
    void showAlignment(PictureLayer::Alignment alignment);
    void showOpacity(int percent);

    int snapStep() const;
    bool snapToPoints() const;

  signals:
    void snapChanged();
    void opacityEdited(int percent);
    void alignmentEdited(PictureLayer::Alignment alignment);
    void pictureAsked();

  private:
    QLabel* m_place = nullptr;
    QLabel* m_zoom = nullptr;
    QLabel* m_selected = nullptr;
    QLabel* m_unstored = nullptr;
    QSlider* m_opacity = nullptr;
    QComboBox* m_snapStep = nullptr;
    QCheckBox* m_snapPoints = nullptr;
    std::array<QDoubleSpinBox*, 3> m_alignment{};
};
