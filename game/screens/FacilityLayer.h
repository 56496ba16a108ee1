#pragma once
// The facility shop: yard designs (1–4), the yard extension (5) and further
// fittings (6–10), three pages of the catalogue shop (CatalogueShopLayer.h).
// Unlike food and items a facility is bought once; its tile then sets it into
// use or unsets it. At most one of 1–4 and one of 6–10 is in use; facility 1
// is always owned and is in use whenever no other design is. The extension,
// once in use, cannot be unset. Every action ends in a message that closes
// the shop and raises "isFacilityUpdate" for the yard.
#include <vector>

#include "engine/Ref.h"
#include "screens/CatalogueShopLayer.h"

class FacilityLayer : public CatalogueShopLayer {
public:
    static constexpr int kMarker = 700;  // tile node i + 700: bought or in use
    static constexpr int kPages = 3;

    static FacilityLayer* create() { return engine::makeRef<FacilityLayer>(); }
    const char* className() const override { return "FacilityLayer"; }

    int activeDesign() const { return activeDesign_; }
    bool extensionLocked() const { return extensionLock_; }

    // Uniform scale of a facility picture of content size w × h points.
    static float pictureScale(float w, float h);

protected:
    FacilityLayer() = default;
    bool init();
    // Unset, set or buy facility b.
    Deal deal(int b) override;
    void decorateTile(int i, float cx, float cy, engine::MenuItemSprite* tile, engine::Sprite* picture) override;
    bool tileEnabled(int i) const override { return !(i == 5 && extensionLock_); }
    bool showsPopupPrice(int i) const override;
    std::string question(int i) const override;

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    struct State {
        bool bought = false, inUse = false;
    };
    // isBuy / isUse of facility no (facility 1 owned always, in use while
    // it is the active design); both false for a missing row.
    State stateOf(int no) const;
    // The rows of b's group that setting b puts out of use.
    void releaseGroup(int b, std::vector<Util::FacilityState>& after) const;

    int activeDesign_ = 1;
    bool extensionLock_ = false;
};
