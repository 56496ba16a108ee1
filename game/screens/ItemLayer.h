#pragma once
// The item shop: toys and furniture from the item catalogue, nine pages of
// the food shop's pattern (FoodLayer.h). Items that need the yard extension
// are locked (gray, with a lock; tapping one refuses with code 6) until
// facility 5 is bought. No limit on the number owned. The very first opening
// gives item 1 after one second, unless the shop is closed sooner.
#include "FoodLayer.h"

class ItemLayer : public ShopLayer {
public:
    static constexpr int kLock = 410;  // tile node i + 410

    static ItemLayer* create();
    const char* className() const override { return "ItemLayer"; }

    void itemView(int page) { view(page); }
    void pushItemBtn(engine::Ref* sender) { pushTile(sender); }
    void buyItem(engine::Ref* sender) { buy(sender); }
    void endBuyItem(engine::Ref* sender) { endBuy(sender); }
    void delItemAbout() { delAbout(); }
    // 2 when the yard extension (facility 5) is bought; otherwise unchanged.
    void setExtensionType();
    int extensionType() const { return extensionType_; }

    // Uniform scale of an item picture of content size w × h points.
    static float pictureScale(float w, float h, int i);
    // The tile's name: names of 12 or more characters are cut at "(" onto
    // two lines; the second value says whether it was.
    static std::pair<std::string, bool> tileName(const std::string& name);

protected:
    bool init();
    int pageCount() const override { return 9; }
    std::string pictureName(int i) const override;
    void scalePicture(engine::Sprite* picture, int i) const override;
    void addTileName(int i, float cx, float cy) override;
    float popupNameSize() const override { return 14; }
    int lockedCode(int i) const override;
    int record(int i) override;
    void unrecord(int no) override;
    void raiseFlag() override;
    void removeTileExtras(int i) override;

    int extensionType_ = 0;
};
