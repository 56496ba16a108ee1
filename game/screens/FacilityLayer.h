#pragma once
// The facility shop: yard designs (1–4), the yard extension (5) and further
// fittings (6–10). Unlike food and items a facility is bought once; its tile
// then sets it into use or unsets it. At most one of 1–4 and one of 6–10 is
// in use; facility 1 is always owned and is in use whenever no other design
// is. The extension, once in use, cannot be unset. Tiles, paging, popups and
// refusals follow the food shop (FoodLayer.h); every action ends in a message
// that closes the shop and raises "isFacilityUpdate" for the yard.
#include <string>
#include <vector>

#include "Util.h"
#include "engine/Node.h"

namespace engine {
class Sprite;
}

class FacilityLayer : public engine::LayerColor {
public:
    static constexpr int kButton = 500, kTileMenu = 600, kCoinIcon = 310, kName = 350, kPrice = 360, kMarker = 700;
    static constexpr int kLeftArrow = 4000, kLeftArrowMenu = 4010, kRightArrow = 4001, kRightArrowMenu = 4011;
    static constexpr int kPopupPanel = 1100, kPopupPicture = 1101, kPopupCoin = 1102, kPopupName = 1150,
                         kPopupPrice = 1151, kPopupAbout = 1152, kPopupQuestion = 1153, kPopupMenu = 450,
                         kYesBase = 460, kNo = 470;
    static constexpr int kMessage = 1000, kMessageOk = 660, kError = 996;
    static constexpr int kPages = 3;

    static FacilityLayer* create();
    const char* className() const override { return "FacilityLayer"; }

    int currentPage() const { return page_; }
    bool popupOpen() const { return popupOpen_; }
    int activeDesign() const { return activeDesign_; }
    bool extensionLocked() const { return extensionLock_; }
    const Util::Rows& rows() const { return rows_; }

    void itemView(int page);
    void pageChange(bool next);
    void aboutPageSelect(engine::Ref* sender);
    void pushItemBtn(engine::Ref* sender);
    void buyItem(engine::Ref* sender);
    void endBuyItem(engine::Ref* sender);
    void closeControl(engine::Ref* sender);
    void delItemAbout();

    // Uniform scale of a facility picture of content size w × h points.
    static float pictureScale(float w, float h);

    // The action on facility b itself (unset, set or buy): 0 when done,
    // otherwise the refusal's error code (nothing changes then). message
    // receives the text to show.
    int act(int b, std::string* message);

private:
    bool init();
    struct State {
        bool bought = false, inUse = false;
    };
    // isBuy / isUse of facility no (facility 1 owned always, in use while
    // it is the active design); both false for a missing row.
    State stateOf(int no) const;
    // The row of facility no; nullptr when the catalogue has none.
    const Util::Row* rowOf(int no) const;
    // The rows of b's group that setting b puts out of use.
    void releaseGroup(int b, std::vector<Util::FacilityState>& after) const;

    Util::Rows rows_;
    int page_ = 1;
    bool popupOpen_ = false;
    int activeDesign_ = 1;
    bool extensionLock_ = false;
    float touchStartX_ = 0, touchStartY_ = 0;
};
