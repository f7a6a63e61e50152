#pragma once

#include <array>

#include <QStatusBar>

#include "map/PictureLayer.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QSlider;

// The map window's status bar, in three rows that fit a window 640 pixels wide: where the
// cursor is (in grid and file units) with the point chosen and the zoom, and in red a mark
// while the grid holds edits that Save would not write; the snapping, the picture, its mode and
// the list of keys; the picture's opacity and its place by numbers. Every control has a label
// of its own and a name a screen reader says; a text too long for its place is cut with an
// ellipsis, never clipped.
class MapStatusBar : public QStatusBar {
    Q_OBJECT
  public:
    explicit MapStatusBar(QWidget* parent);

    void showCursor(QPointF at);
    void showText(const QString& text);
    // The same, announced to a screen reader as an alert.
    void showRefusal(const QString& text);
    void showZoom(double zoom);
    // "point 05 of line 1", "6 points of line 1"
    void showSelected(const std::vector<int>& rows, int line);
    void showChangedOnDisk(bool changed);
    void showUnstored(bool unstored);
    void showAlignment(PictureLayer::Alignment alignment);
    void showOpacity(int percent);
    void showSnap(int step, bool toPoints);
    // A save from the map: how far its records have reached the file (of 12001, as the save
    // dialog's bar counts them); 0 hides the bar.
    void showSaveProgress(int value);
    // Buttons for the window's actions: the picture mode, the list of keys.
    void addModeButton(QAction* action);
    void addHelpButton(QAction* action);

    int snapStep() const;
    bool snapToPoints() const;

  signals:
    void snapChanged();
    void opacityEdited(int percent);
    void alignmentEdited(PicturePlace::Part part, double value);
    void pictureAsked();

  private:
    QLabel* m_place = nullptr;
    QLabel* m_zoom = nullptr;
    QLabel* m_selected = nullptr;
    QLabel* m_unstored = nullptr;
    QLabel* m_changedOnDisk = nullptr;
    QProgressBar* m_saving = nullptr;
    QSlider* m_opacity = nullptr;
    QComboBox* m_snapStep = nullptr;
    QCheckBox* m_snapPoints = nullptr;
    std::array<QDoubleSpinBox*, 3> m_alignment{};
    QGridLayout* m_rows = nullptr;
    int m_buttonsAt = 0;  // the column of the second row where the next button goes
};
