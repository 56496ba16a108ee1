#pragma once
// The item shop: toys and furniture from the item catalogue, nine pages of
// the catalogue shop (CatalogueShopLayer.h). Items that need the yard
// extension are locked (gray, with a lock; tapping one refuses with code 6)
// until facility 5 is bought. No limit on the number owned. The very first
// opening gives item 1 after one second, unless the shop is closed sooner.
#include "engine/Ref.h"
#include "screens/CatalogueShopLayer.h"

class ItemLayer : public CatalogueShopLayer {
public:
    static constexpr int kLock = 410;  // tile node i + 410

    static ItemLayer* create() { return engine::makeRef<ItemLayer>(); }
    const char* className() const override { return "ItemLayer"; }

    // 2 when the yard extension (facility 5) is bought; otherwise unchanged.
    void setExtensionType();
    int extensionType() const { return extensionType_; }

    // Uniform scale of an item picture of content size w × h points.
    static float pictureScale(float w, float h, int i);

protected:
    ItemLayer() = default;
    bool init();
    Deal deal(int i) override;
    void decorateTile(int i, float cx, float cy, engine::MenuItemSprite* tile, engine::Sprite* picture) override;
    int lockedCode(int i) const override;

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    int extensionType_ = 0;
};
