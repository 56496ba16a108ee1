#pragma once
// The cat catalogue: a book of every cat kind the owner has hosted to the
// end of a successful visit. One tab button cycles three views with a page
// flip: the regular cats (four to a page, a fully collected page pays 5 gold
// once), the event cats (released month by month) and the limited items.
// A tile of a collected entry opens its detail popup; a limited item can be
// shared with a screenshot.
#include <string>

#include "data/Util.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace engine {
class Sprite;
}

class ListLayer : public engine::LayerColor {
public:
    static constexpr int kBook = 2100, kHeader = 2105, kPageLabel = 200, kPopup = 999;
    static constexpr int kLeftArrow = 4000, kLeftArrowMenu = 4010, kRightArrow = 4001, kRightArrowMenu = 4011;
    static constexpr int kTab = 2050, kTabMenu = 2060;
    static constexpr int kButton = 500, kMenu = 600, kNewMark = 10500, kItemName = 3000, kStar = 4199;
    static constexpr int kShareMenu = 30020;

    static ListLayer* create() { return engine::makeRef<ListLayer>(); }
    const char* className() const override { return "ListLayer"; }

    void showCatPage(int page);
    void pageChange(bool next);
    void pushPageArrow(engine::Ref* sender);
    void pushCatBtn(engine::Ref* sender);
    void payPageBonus(int page);
    void flipToEventCats(engine::Ref* sender);
    void flipToLimitedItems(engine::Ref* sender);
    void flipToCats(engine::Ref* sender);
    void leaveCatPages();
    void leaveEventCatPages();
    void leaveLimitedItemPages();
    void showEventCatPage(int page);
    void showLimitedItemPage(int page);
    void pushItemBtn(engine::Ref* sender);
    void pushShareBtn(engine::Ref* sender);
    void shareScreenshot(int shareType);
    static void replaceImage(engine::Sprite* sprite, const std::string& frame);
    void closePopup(engine::Ref* sender);
    void removeDetailPopup();
    void pushCloseBtn(engine::Ref* sender);
    // The swipe of a touch from startX to endX (regular view only).
    void swipe(double startX, double endX);

    // Event cats released in the month of the local date "YYYY-MM-DD …":
    // one before January 2016, two during it, three afterwards.
    static int eventCatsShown(const std::string& nowDate);
    // Share button tag → network code and message.
    static int shareNetworkCode(int shareType);
    static std::string shareMessage(int shareType);
    // Scale of a limited item's tile picture of content size w × h.
    static float limitedItemPictureScale(float w, float h);
    // A limited item's tile name: long names break before the "(".
    static std::string limitedItemTileName(const std::string& name, bool* raised);

    int regularPage() const { return page_; }
    bool offRegular() const { return offRegular_; }
    bool popupOpen() const { return popupOpen_; }
    int shareType() const { return shareType_; }

protected:
    ListLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    engine::Node* book() const;
    const Util::Row* catRow(int c) const;
    const Util::Row* itemRow(int number) const;
    void catTile(int c, const Util::Row* row, bool event, float cx, float cy, bool met);
    void removeTile(int c);
    void removeArrowsAndTab();
    void addArrowsAndTab(int page, int pageCount, void (ListLayer::*tab)(engine::Ref*));
    void flip(const char* header, void (ListLayer::*leave)(), void (ListLayer::*draw)(int), int page);
    void setLabel(int page, int count);

    Util::Rows regular_, event_, limited_;
    int page_ = 0, pageCount_ = 1;
    int eventPage_ = 0, eventPageCount_ = 1;
    int limitPage_ = 0, limitPageCount_ = 1;
    double touchX_ = 0, touchY_ = 0;
    bool offRegular_ = false;
    bool popupOpen_ = false;
    bool flipping_ = false;
    int shareType_ = 0;
};
