#pragma once

#include <vector>

#include <QTreeWidget>

#include "frontline/ScenarioMap.h"

// The reference scenarios under the map's lines, a row each: a tick to show it, its opacity and
// a button to take it away. What the user changes here is asked of the map window, which makes
// it a step; the rows then show the scenario's map as it is.
class LayersPanel : public QTreeWidget {
    Q_OBJECT
  public:
    explicit LayersPanel(QWidget* parent);

    void showMap(const ScenarioMap& map);

  signals:
    void shownChanged(int index, bool shown);
    void opacityChanged(int index, int percent);
    void removeAsked(int index);

  private:
    std::vector<ScenarioMap::Reference> m_shown;
};
