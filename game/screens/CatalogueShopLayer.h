#pragma once
// A shop of catalogue rows shown as tiles: the food, item and facility shops.
//
// Four tiles to a page, paged by arrows or a swipe of more than 100 points
// (also while the popup is open). A tapped tile opens a confirmation popup;
// "yes" carries out the shop's deal for that number (ShopLayer.h) and its
// message closes the whole shop; "no" closes the popup and the tiles respond
// again. What differs between the shops is their Look and a few hooks.
// The operations carry the names the item and facility shops give them;
// the food shop adds its own.
#include <string>
#include <utility>

#include "data/Util.h"
#include "screens/ShopLayer.h"

namespace engine {
class Sprite;
class MenuItemSprite;
}

class CatalogueShopLayer : public ShopLayer {
public:
    // Node tags on the shop layer. Number i (1-based) gives the tile's nodes
    // i (picture), i + 500 (button), i + 600 (its menu), i + 310 (coin icon),
    // i + 350 (name), i + 360 (price).
    static constexpr int kPicture = 0, kButton = 500, kTileMenu = 600, kCoinIcon = 310, kName = 350, kPrice = 360;
    static constexpr int kLeftArrow = 4000, kLeftArrowMenu = 4010, kRightArrow = 4001, kRightArrowMenu = 4011;
    static constexpr int kPopupPanel = 1100, kPopupPicture = 1101, kPopupCoin = 1102, kPopupName = 1150,
                         kPopupPrice = 1151, kPopupAbout = 1152, kPopupQuestion = 1153, kPopupMenu = 450,
                         kYesBase = 460, kNo = 470;
    static constexpr int kBoughtMessage = 1000;

    int currentPage() const { return page_; }
    bool popupOpen() const { return popupOpen_; }
    const Util::Rows& rows() const { return rows_; }

    // Draws page p (stored first): its four tiles and the page arrows.
    void showPage(int page);
    // Next (true) or previous page; clamped pages redraw silently.
    void pageChange(bool next);
    // Page arrow: next unless the sender is the left arrow.
    void pushPageArrow(engine::Ref* sender);
    // Tile tapped: the confirmation popup for number (sender tag − 500).
    void pushItemBtn(engine::Ref* sender);
    // "Yes" (sender tag − 460 = the number): the deal, or its refusal.
    void buyItem(engine::Ref* sender);
    // The message's button: the whole shop closes.
    void pushDoneBtn(engine::Ref* sender);
    // "No": the popup closes, the tiles respond again.
    void closePopup(engine::Ref* sender);
    void removePopup();

    // The deal of number i itself: 0 when done, otherwise the refusal's
    // error code (the storage error when a save failed); -1 when there is no
    // such number. A refusal changes nothing.
    int purchase(int i);

    // The price shown for priceA and priceB: priceA in silver when it is not
    // 0, otherwise priceB, in gold (*gold) when it is not 0 either.
    static int priceOf(int priceA, int priceB, bool* gold);
    // A tile's name in the small size: names of 12 or more characters are
    // cut at "(" onto two lines; the second value says whether it was.
    static std::pair<std::string, bool> tileName(const std::string& name);

protected:
    struct Look {
        const char* picture;          // picture of number i, a "%02d" format
        int pages;
        std::size_t priceColumn = 5;  // priceA; priceB stands next to it
        bool rowsByNumber = false;    // number i is the row whose `no` is i, not the i-th row
        bool smallNames = false;      // tile names at size 10, long ones on two lines
        float popupNameSize = 16;
        float popupAboutY = -18;      // the description, below the popup's centre
        bool popupPictureScaled = true;
        bool popupPriceClearsCoin = true;  // as on the tiles (the facility popup keeps its place)
        // The picture's uniform scale by its content size (none: unscaled).
        float (*pictureScale)(engine::Size size, int i) = nullptr;
        // The tile node i + markTag that decorateTile adds, removed with its page.
        int markTag = 0;
    };

    bool initShop(Util::Rows rows, const Look& look);

    // The deal "yes" makes for number i (its row exists).
    virtual Deal deal(int i) = 0;
    // A deal buying one new, not yet placed thing of number i: record stores
    // it and gives its row number (0: not stored), unrecord takes it back.
    Deal newThing(int i, std::function<int()> record, std::function<void(int)> unrecord, keys::BoolKey flag) const;

    // Marks tile i after its price is drawn (at most one node, tagged i + markTag).
    virtual void decorateTile(int /*i*/, float /*cx*/, float /*cy*/, engine::MenuItemSprite* /*tile*/,
                              engine::Sprite* /*picture*/) {}
    // A tile that ignores taps (its menu disabled).
    virtual bool tileEnabled(int /*i*/) const { return true; }
    // Tapping tile i refuses with this code (0: it opens the popup).
    virtual int lockedCode(int /*i*/) const { return 0; }
    virtual bool showsPopupPrice(int /*i*/) const { return true; }
    virtual std::string question(int /*i*/) const { return "要购买吗？"; }

    static void tintGray(engine::MenuItemSprite* item);
    const Util::Row* row(int i) const;
    std::string name(int i) const;
    // priceA and priceB of a row.
    std::pair<int, int> prices(const Util::Row& r) const;

private:
    engine::Sprite* picture(int i, bool scaled) const;
    void addPrice(engine::Node* price, const engine::Node* coin, float x, float y, bool clearsCoin, int z, int tag);

    Util::Rows rows_;
    Look look_{};
    int page_ = 1;
    bool popupOpen_ = false;
    float touchStartX_ = 0, touchStartY_ = 0;
};
