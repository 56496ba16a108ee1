#pragma once
// The food shop, and the shop pattern the item shop follows.
//
// A shop is a transparent full-screen layer listing catalogue rows as tiles,
// four to a page, paged by arrows or a swipe of more than 100 points. A
// tapped tile opens a confirmation popup; "yes" checks the balance (and
// whatever else the shop limits), records one new, not yet placed thing,
// raises the shop's flag for the yard and takes the price through the Wallet
// in silver (priceA when it is not 0) or else gold (priceB); a purchase
// message then closes the whole shop. Refusals, and saves the device
// refuses, show the error popup (tag and z 996) over the confirmation popup
// and change nothing.
#include <string>

#include "Util.h"
#include "engine/Node.h"

namespace engine {
class Sprite;
class Menu;
class MenuItemSprite;
}

class ShopLayer : public engine::LayerColor {
public:
    // Node tags on the shop layer. Food / item number i (1-based) gives the
    // tile's nodes i (picture), i + 500 (button), i + 600 (its menu), i + 310
    // (coin icon), i + 350 (name), i + 360 (price).
    static constexpr int kPicture = 0, kButton = 500, kTileMenu = 600, kCoinIcon = 310, kName = 350, kPrice = 360;
    static constexpr int kLeftArrow = 4000, kLeftArrowMenu = 4010, kRightArrow = 4001, kRightArrowMenu = 4011;
    static constexpr int kPopupPanel = 1100, kPopupPicture = 1101, kPopupCoin = 1102, kPopupName = 1150,
                         kPopupPrice = 1151, kPopupAbout = 1152, kPopupQuestion = 1153, kPopupMenu = 450,
                         kYesBase = 460, kNo = 470;
    static constexpr int kBoughtMessage = 1000, kBoughtOk = 660, kError = 996;

    int currentPage() const { return page_; }
    bool popupOpen() const { return popupOpen_; }
    const Util::Rows& rows() const { return rows_; }

    // Draws page p (stored first): its four tiles and the page arrows.
    void view(int page);
    // Next (true) or previous page; clamped pages redraw silently.
    void pageChange(bool next);
    // Page arrow: next unless the sender is the left arrow.
    void aboutPageSelect(engine::Ref* sender);
    // Tile tapped: the confirmation popup for number (sender tag − 500).
    void pushTile(engine::Ref* sender);
    // "Yes" (sender tag − 460 = the number): buys or shows the refusal.
    void buy(engine::Ref* sender);
    // The purchase message's button: the whole shop closes.
    void endBuy(engine::Ref* sender);
    // "No": the popup closes, the tiles respond again.
    void closeControl(engine::Ref* sender);
    void delAbout();

    // The purchase of number i itself: 0 when bought (record, flag, coins),
    // otherwise the refusal's error code (the storage error when a save
    // failed); a refusal changes nothing.
    int purchase(int i);

    // Price of row i and whether it is paid in gold (priceA 0 and priceB not 0).
    static int priceOf(const Util::Row& row, bool* gold);

protected:
    bool initShop(Util::Rows rows);
    virtual int pageCount() const = 0;
    virtual std::string pictureName(int i) const = 0;
    virtual void scalePicture(engine::Sprite* /*picture*/, int /*i*/) const {}
    // The tile's name label (position and size differ per shop).
    virtual void addTileName(int i, float cx, float cy);
    virtual float popupNameSize() const { return 16; }
    // A locked tile: drawn gray with a lock, tapping it refuses (code > 0).
    virtual int lockedCode(int /*i*/) const { return 0; }
    // Refusal before the price test (0: none).
    virtual int limitCode() const { return 0; }
    // Stores one new thing of number i; its row number, 0 when not stored.
    virtual int record(int i) = 0;
    // Takes back the thing of that row number (its payment failed).
    virtual void unrecord(int no) = 0;
    // Raises the shop's flag for the yard; the payment's flush saves it.
    virtual void raiseFlag() = 0;
    // Extra tile nodes of number i to remove on a page change.
    virtual void removeTileExtras(int /*i*/) {}
    std::string name(int i) const;
    const Util::Row* row(int i) const;

    Util::Rows rows_;
    int page_ = 1;
    bool popupOpen_ = false;
    float touchStartX_ = 0, touchStartY_ = 0;
};

class FoodLayer : public ShopLayer {
public:
    static FoodLayer* create();
    const char* className() const override { return "FoodLayer"; }

    void foodView(int page) { view(page); }
    void pushFoodBtn(engine::Ref* sender) { pushTile(sender); }
    void buyFood(engine::Ref* sender) { buy(sender); }
    void endBuyFood(engine::Ref* sender) { endBuy(sender); }
    void delFoodAbout() { delAbout(); }

protected:
    bool init();
    int pageCount() const override { return 2; }
    std::string pictureName(int i) const override;
    int limitCode() const override;
    int record(int i) override;
    void unrecord(int no) override;
    void raiseFlag() override;
};
