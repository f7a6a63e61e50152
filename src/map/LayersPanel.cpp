/*
 * Shows a map's picture, the onion skin and the references as rows with a check box, an opacity
 * box and a Remove button, and turns what the user does there into signals; the map itself is only
 * read. showMap makes the rows again only when the files differ, then sets each row's state with
 * the panel's signals blocked. Picture, onion skin, references is the order that showMap and
 * indexOf must share.
 */
#include "map/LayersPanel.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include "frontline/Campaign.h"
#include "map/ReferenceLayer.h"

namespace {

// What a row's control does, by what the row stands for.
template <class Picture, class Skin, class Reference>
void forRow(int index, const Picture& picture, const Skin& skin, const Reference& reference) {
    // The two constants must lie outside the references' own numbers, which count from 0, or a
    // reference would be taken for one of them.
    if (index == LayersPanel::kPicture) {
        picture();
    } else if (index == LayersPanel::kOnionSkin) {
        skin();
    } else {
        reference(index);
    }
}

}  // namespace

LayersPanel::LayersPanel(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("mapLayers"));
    setAccessibleName(QStringLiteral("Layers"));
    setHeaderLabels({QStringLiteral("Layer"), QStringLiteral("Opacity"), QString()});
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // The name takes what the opacity box and the button leave.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column != 0) {
            return;
        }
        const bool on = item->checkState(0) == Qt::Checked;
        forRow(
            indexOf(indexOfTopLevelItem(item)), [&] { emit pictureShownChanged(on); },
            [&] { emit onionSkinShownChanged(on); }, [&](int i) { emit shownChanged(i, on); });
    });
}

// A special row that is there takes one off the number; one that is not takes none, as && then
// skips the decrement. With both there, row 3 becomes 2, then 1: the second reference. With
// neither, row 3 is reference 3.
int LayersPanel::indexOf(int row) const {
    if (m_picture && row-- == 0) {
        return kPicture;
    }
    if (m_onionSkin && row-- == 0) {
        return kOnionSkin;
    }
    return row;
}

// Call it with the panel's signals blocked: the item is in the tree from the first line, and
// setting its tip would send itemChanged for column 0 while its box is not yet checked, telling of
// a layer hidden.
void LayersPanel::addRow(const QString& name, const QString& path, int index) {
    auto* item = new QTreeWidgetItem(this, {name});
    item->setToolTip(0, path);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    auto* opacity = new QSpinBox;
    opacity->setObjectName(index == kPicture ? QStringLiteral("pictureLayerOpacity")
                           : index == kOnionSkin
                               ? QStringLiteral("onionSkinOpacity")
                               : QStringLiteral("referenceOpacity(%1)").arg(index));
    opacity->setAccessibleName(QStringLiteral("Opacity of %1").arg(name));
    opacity->setRange(0, 100);
    opacity->setSuffix(QStringLiteral(" %"));
    // The tree owns the box from here and deletes it with its row.
    setItemWidget(item, 1, opacity);
    // The index is kept by value: it stays right because a change in the list of paths makes every
    // row again.
    connect(opacity, &QSpinBox::valueChanged, this, [this, index](int percent) {
        forRow(
            index, [&] { emit pictureOpacityChanged(percent); },
            [&] { emit onionSkinOpacityChanged(percent); },
            [&](int i) { emit opacityChanged(i, percent); });
    });
    auto* remove = new QToolButton;
    remove->setObjectName(index == kPicture     ? QStringLiteral("removePicture")
                          : index == kOnionSkin ? QStringLiteral("removeOnionSkin")
                                                : QStringLiteral("removeReference(%1)").arg(index));
    remove->setText(QStringLiteral("Remove"));
    remove->setAccessibleName(QStringLiteral("Remove %1").arg(name));
    setItemWidget(item, 2, remove);
    // Queued: the rows are made again, this button with them.
    connect(remove, &QToolButton::clicked, this, [this, index] {
        QMetaObject::invokeMethod(
            this,
            [this, index] {
                forRow(
                    index, [this] { emit pictureRemoveAsked(); },
                    [this] { emit onionSkinRemoveAsked(); },
                    [this](int i) { emit removeAsked(i); });
            },
            Qt::QueuedConnection);
    });
}

void LayersPanel::showMap(const ScenarioMap& map,
                          const std::optional<ScenarioMap::Reference>& onionSkin) {
    const QSignalBlocker quiet(this);
    QStringList rows;
    if (!map.picture.isEmpty()) {
        rows << map.picture;
    }
    if (onionSkin) {
        // The prefix keeps the onion skin apart from a reference to the same file, so that one
        // replacing the other makes the rows again.
        rows << QStringLiteral("left:") + onionSkin->path;
    }
    for (const ScenarioMap::Reference& reference : map.references) {
        rows << reference.path;
    }
    // A picture has no prefix, so a picture and a lone reference to the same file give equal
    // lists, which only m_picture tells apart. When nothing differs the widgets stay, and an
    // opacity box in use is not deleted under the user.
    if (rows != m_rows || m_picture != !map.picture.isEmpty()) {
        clear();
        m_picture = !map.picture.isEmpty();
        m_onionSkin = onionSkin.has_value();
        if (m_picture) {
            addRow(QStringLiteral("Picture %1").arg(QFileInfo(map.picture).fileName()), map.picture,
                   kPicture);
        }
        if (m_onionSkin) {
            addRow(QStringLiteral("%1, the scenario left").arg(Campaign::nameOf(onionSkin->path)),
                   onionSkin->path, kOnionSkin);
        }
        for (std::size_t i = 0; i < map.references.size(); ++i) {
            addRow(Campaign::nameOf(map.references[i].path), map.references[i].path, int(i));
        }
        m_rows = rows;
    }
    // Takes rows in the order they were added; the cast relies on addRow having put a spin box in
    // column 1.
    const auto show = [this](int row, bool shown, int percent) {
        QTreeWidgetItem* item = topLevelItem(row);
        item->setCheckState(0, shown ? Qt::Checked : Qt::Unchecked);
        auto* opacity = static_cast<QSpinBox*>(itemWidget(item, 1));
        const QSignalBlocker still(opacity);
        opacity->setValue(percent);
    };
    int row = 0;
    if (m_picture) {
        show(row++, map.pictureShown, map.opacity);
    }
    if (m_onionSkin) {
        show(row++, onionSkin->shown, onionSkin->opacity);
    }
    for (const ScenarioMap::Reference& reference : map.references) {
        show(row++, reference.shown, reference.opacity);
    }
}
