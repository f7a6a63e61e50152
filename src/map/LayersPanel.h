#pragma once

#include <optional>

#include <QStringList>
#include <QTreeWidget>

#include "frontline/ScenarioMap.h"

// What lies under the map's lines, a row each: the picture, the scenario a step left (the onion
// skin), then the reference scenarios; each with a tick to show it, its opacity and a button to
// take it away. What the user changes here is asked of the map window, which makes it a step;
// the rows then show the scenario's map as it is.
class LayersPanel : public QTreeWidget {
    Q_OBJECT
  public:
    explicit LayersPanel(QWidget* parent);

    void showMap(const ScenarioMap& map,
                 const std::optional<ScenarioMap::Reference>& onionSkin = std::nullopt);

    // The rows that are no reference of the map's.
    static constexpr int kPicture = -1;
    static constexpr int kOnionSkin = -2;

  signals:
    void pictureShownChanged(bool shown);
    void pictureOpacityChanged(int percent);
    void pictureRemoveAsked();
    void shownChanged(int index, bool shown);
    void opacityChanged(int index, int percent);
    void removeAsked(int index);
    void onionSkinShownChanged(bool shown);
    void onionSkinOpacityChanged(int percent);
    void onionSkinRemoveAsked();

  private:
    // A row with its tick, its opacity box and its Remove button; `index` kPicture, kOnionSkin or
    // the reference's.
    void addRow(const QString& name, const QString& path, int index);
    // Which the top-level row `row` stands for.
    int indexOf(int row) const;

    QStringList m_rows;  // the paths the rows stand for, the picture's first when there is one
    bool m_picture = false;
    bool m_onionSkin = false;
};
