#include "map/LayersPanel.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "map/ReferenceLayer.h"

LayersPanel::LayersPanel(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("mapLayers"));
    setAccessibleName(QStringLiteral("Layers"));
    setHeaderLabels({QStringLiteral("Reference scenario"), QStringLiteral("Opacity"), QString()});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0) {
            emit shownChanged(indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
        }
    });
}

void LayersPanel::showMap(const ScenarioMap& map) {
    if (map.references == m_shown) {
        return;
    }
    const QSignalBlocker quiet(this);
    const bool sameRows = map.references.size() == m_shown.size() &&
                          std::equal(map.references.begin(), map.references.end(), m_shown.begin(),
                                     [](const auto& a, const auto& b) { return a.path == b.path; });
    if (!sameRows) {
        clear();
        for (std::size_t i = 0; i < map.references.size(); ++i) {
            const QString name = ReferenceLayer::nameOf(map.references[i].path);
            auto* item = new QTreeWidgetItem(this, {name});
            item->setToolTip(0, map.references[i].path);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            auto* opacity = new QSpinBox;
            opacity->setObjectName(QStringLiteral("referenceOpacity(%1)").arg(i));
            opacity->setAccessibleName(QStringLiteral("Opacity of %1").arg(name));
            opacity->setRange(0, 100);
            opacity->setSuffix(QStringLiteral(" %"));
            setItemWidget(item, 1, opacity);
            connect(opacity, &QSpinBox::valueChanged, this,
                    [this, i](int percent) { emit opacityChanged(int(i), percent); });
            auto* remove = new QToolButton;
            remove->setObjectName(QStringLiteral("removeReference(%1)").arg(i));
            remove->setText(QStringLiteral("Remove"));
            remove->setAccessibleName(QStringLiteral("Remove %1").arg(name));
            setItemWidget(item, 2, remove);
            // Queued: the rows are made again, this button with them.
            connect(remove, &QToolButton::clicked, this, [this, i] {
                QMetaObject::invokeMethod(
                    this, [this, i] { emit removeAsked(int(i)); }, Qt::QueuedConnection);
            });
        }
    }
    for (std::size_t i = 0; i < map.references.size(); ++i) {
        QTreeWidgetItem* item = topLevelItem(int(i));
        item->setCheckState(0, map.references[i].shown ? Qt::Checked : Qt::Unchecked);
        auto* opacity = static_cast<QSpinBox*>(itemWidget(item, 1));
        const QSignalBlocker still(opacity);
        opacity->setValue(map.references[i].opacity);
    }
    m_shown = map.references;
}
