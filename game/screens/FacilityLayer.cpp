/*
 * Runs the facility shop, where a deal buys a facility, sets it into use or takes it out of use,
 * depending on its bought and in-use flags. stateOf reads those flags from the row and adjusts
 * them for facility 1; the tile marks, the popup's price and question, and the deal itself go by
 * its answer. init therefore has to find the active design before it draws the first page. A deal
 * gathers its row changes in one list, which is stored in one call and can be put back the same
 * way.
 */
#include "screens/FacilityLayer.h"

#include <tuple>

#include "data/Keys.h"
#include "data/Row.h"
#include "engine/Sprite.h"
#include "ui/Ui.h"

namespace {

// Columns of a facility row.
constexpr std::size_t colNo = 0, colIsBuy = 6, colIsUse = 7;

} // namespace

bool FacilityLayer::init() {
    // Gold prices are capped at 50 once, on the very first opening.
    if (!keys::get(keys::isFacilityPriceUpdate)) {
        // The flag is set after the capping and flushed at once, so that later openings skip this
        // step.
        Util::capFacilityGoldPrices();
        keys::set(keys::isFacilityPriceUpdate, true);
        keys::flush();
    }
    const Look look{.picture = "itemD_%02d.png",
                    .pages = kPages,
                    .priceColumn = 4,
                    .rowsByNumber = true,
                    .smallNames = true,
                    .popupAboutY = -25,
                    .popupPictureScaled = false,
                    .popupPriceClearsCoin = false,
                    .pictureScale = [](engine::Size s, int) { return pictureScale(s.width, s.height); },
                    .markTag = kMarker};
    if (!initShop(Util::catalogueFacilities(), look)) return false;
    // Design 1 stands when no row from 1 to 4 is in use; should several be, the last one in the
    // list wins.
    activeDesign_ = 1;
    for (const auto& r : rows()) {
        const int no = row::integer(r, colNo);
        if (no >= 1 && no <= 4 && row::integer(r, colIsUse) != 0) activeDesign_ = no;
    }
    showPage(1);
    return true;
}

FacilityLayer::State FacilityLayer::stateOf(int no) const {
    State s;
    if (const Util::Row* r = row(no)) {
        s.bought = row::integer(*r, colIsBuy) == 1;
        s.inUse = row::integer(*r, colIsUse) == 1;
    }
    // Facility 1 counts as bought whatever its row says, and as in use while no other design has
    // replaced it.
    if (no == 1) {
        s.bought = true;
        if (activeDesign_ == 1) s.inUse = true;
    }
    return s;
}

// The longer side picks the step, and a square picture goes by its height. For example 130 × 90
// gives 0.7, but 90 × 130 gives 0.5.
float FacilityLayer::pictureScale(float w, float h) {
    if (w > h) {
        if (w >= 150) return 0.4f;
        if (w >= 125) return 0.7f;
        if (w >= 100) return 0.8f;
        return 1;
    }
    if (h >= 150) return 0.4f;
    if (h >= 125) return 0.5f;
    if (h >= 100) return 0.7f;
    return 1;
}

void FacilityLayer::decorateTile(int i, float cx, float cy, engine::MenuItemSprite* tile, engine::Sprite*) {
    const State st = stateOf(i);
    if (st.inUse || st.bought) place(this, ui::sprite(st.inUse ? "shop_2.png" : "shop_1.png"), cx - 20, cy + 34, 30, i + kMarker);
    // The extension cannot be taken back once in use.
    if (st.inUse && i == 5) {
        // tileEnabled reads extensionLock_, so the gray look and the dead button come from the
        // same condition. Nothing here clears the flag again.
        tintGray(tile);
        extensionLock_ = true;
    }
}

bool FacilityLayer::showsPopupPrice(int i) const {
    const State st = stateOf(i);
    return !st.bought && !st.inUse;
}

std::string FacilityLayer::question(int i) const {
    const State st = stateOf(i);
    return st.inUse ? "要取消使用吗？" : st.bought ? "要使用这个吗？" : "要购买吗？";
}

void FacilityLayer::releaseGroup(int b, std::vector<Util::FacilityState>& after) const {
    // The extension belongs to no group. Without this return, 5 would fall into the second case
    // below and setting it would put the fittings from 6 up out of use.
    if (b == 5) return;
    for (const auto& r : rows()) {
        const int no = row::integer(r, colNo);
        const bool inGroup = b <= 4 ? no <= 4 : no >= 6;
        if (inGroup && row::integer(r, colIsUse) != 0) after.push_back({no, row::integer(r, colIsBuy) != 0, false});
    }
}

ShopLayer::Deal FacilityLayer::deal(int b) {
    const State st = stateOf(b);
    std::vector<Util::FacilityState> after;
    Deal deal;
    if (st.inUse) {
        deal.message = "已取消使用。";
        // Taking a facility out of use keeps it bought, so setting it again later costs nothing.
        after.push_back({b, true, false});
        deal.sound = "cancel.mp3";
        deal.charged = false;
    } else {
        releaseGroup(b, after);
        // Buying also sets into use. With design 2 in use, setting 3 gives the list {2, bought,
        // unused}, {3, bought, used}.
        after.push_back({b, true, true});
        deal.charged = !st.bought;
        deal.message = deal.charged ? "购买成功！" : "已开始使用。";
        deal.sound = deal.charged ? "register.mp3" : "button.mp3";
    }
    std::tie(deal.priceA, deal.priceB) = prices(*row(b));

    // The rows change all at once, and go back together when the flag for
    // the yard (saved with the payment, or alone) cannot be stored.
    std::vector<Util::FacilityState> before;
    // Notes the old flags of just the rows about to change, while rows() still holds them.
    for (const auto& change : after)
        if (const Util::Row* old = row(change.no))
            before.push_back({change.no, row::integer(*old, colIsBuy) != 0, row::integer(*old, colIsUse) != 0});
    // Both lists are captured by copy because the Deal outlives this call. A null result means
    // that nothing was stored, so there is nothing to undo.
    deal.store = [after, before]() -> Undo {
        if (!Util::updateFacility(after)) return nullptr;
        return [before] { Util::updateFacility(before); };
    };
    deal.flag = keys::isFacilityUpdate;
    return deal;
}
