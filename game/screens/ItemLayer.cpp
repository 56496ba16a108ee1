/*
 * Sells the catalogue's items and, while isFirstItem is unset, gives item 1 shortly after opening.
 * Whether the yard extension is bought is read in init before the first page is drawn, because
 * lockedCode decides by it which tiles turn gray and get a lock.
 */
#include "screens/ItemLayer.h"

#include "data/Keys.h"
#include "data/Row.h"
#include "engine/Action.h"
#include "engine/Sprite.h"
#include "ui/Ui.h"

bool ItemLayer::init() {
    const Look look{.picture = "itemC_%02d.png",
                    .pages = 9,
                    .smallNames = true,
                    .popupNameSize = 14,
                    .pictureScale = [](engine::Size s, int i) { return pictureScale(s.width, s.height, i); },
                    .markTag = kLock};
    if (!initShop(Util::catalogueItems(), look)) return false;
    setExtensionType();
    showPage(1);
    if (!keys::get(keys::isFirstItem)) {
        // Run by the shop, so closing it within the second gives nothing.
        runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([] {
                                               Util::addPlacedItem(1, 0, 0);
                                               keys::set(keys::isNewItem, true);
                                               keys::flush();
                                           })));
    }
    return true;
}

// Columns 0 and 6 are the facility's number and bought flag. A further call can raise the type to
// 2 but does not lower it.
void ItemLayer::setExtensionType() {
    for (const auto& r : Util::catalogueFacilities())
        if (row::integer(r, 0) == 5 && row::integer(r, 6) != 0) extensionType_ = 2;
}

ShopLayer::Deal ItemLayer::deal(int i) {
    return newThing(i, [i] { return Util::addPlacedItem(i, 0, 0); }, Util::deletePlacedItem, keys::isNewItem);
}

float ItemLayer::pictureScale(float w, float h, int i) {
    if (w > h) {
        if (w >= 130) return 0.5f;
        if (w >= 100) return (i == 18 || i == 19 || i == 20) ? 0.8f : 0.7f;
        if (w >= 80) return i == 21 ? 0.6f : 0.8f;
        if (w >= 60) return 0.9f;
        return 1;
    }
    if (h > 150) return 0.4f;
    if (h > 120) return 0.5f;
    if (h >= 100) return 0.6f;
    if (h >= 80) return 0.7f;
    if (h >= 70) return 0.8f;
    if (h >= 60) return 0.9f;
    return 1;
}

void ItemLayer::decorateTile(int i, float cx, float cy, engine::MenuItemSprite* tile, engine::Sprite* picture) {
    if (lockedCode(i) == 0) return;
    if (picture) picture->setColor(engine::Color3B::gray());
    tintGray(tile);
    place(this, ui::sprite("rock.png"), cx, cy + 10, 33, i + kLock);
}

// Zero means free to buy, which is also the answer for a missing row. Column 10 marks the items
// that need the extension.
int ItemLayer::lockedCode(int i) const {
    const Util::Row* r = row(i);
    if (!r || extensionType_ == 2) return 0;
    return row::integer(*r, 10) != 0 ? 6 : 0;
}
