#pragma once
// The catnip: the object at the top of the yard showing which catnip is set
// out with a gauge of the arrivals it has left, and the catnip shop it opens
// (four catnips, a confirmation card, the purchase and its notice). Grades A
// and B stay locked until the owner has reached them.
#include <functional>
#include <optional>

#include "data/Util.h"
#include "yard/YardContext.h"

class CatnipShop {
public:
    struct Hooks {
        std::function<void(engine::Ref*)> onObjectTapped;   // the catnip object (the HUD decides)
        std::function<void(engine::Node*)> addMenuBar;      // the menu bar on the shop
        std::function<void(engine::Ref*)> close;            // the yard's close logic
        std::function<void()> onPurchased;                  // a catnip was bought and set out
    };

    explicit CatnipShop(YardContext& yard) : yard_(yard) {}
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // The catnips as the records hold them (catalogueCatnips).
    void load();
    // Index of the catnip in use in the list (the last row with isUse 1), or −1.
    int inUse() const;
    // The number of the catnip set out; 0 when none is.
    int grade() const;
    // The catnip set out with one charge less (the last charge ends its use):
    // what an arriving cat takes; none when no catnip is set out.
    std::optional<Util::CatnipState> nextCharge() const;
    // Reads the catnips again and redraws the object.
    void refresh();

    // The object (HUD menu 51, button 60) and its gauge.
    void showObject();
    void removeObject();

    void open();                      // the shop (catCallItemView)
    void pushItem(engine::Ref* sender);
    void buy(engine::Ref* sender);
    // The purchase itself (balances, rows); the notice is separate. 0 when
    // bought, otherwise the error popup code (2, 3 or the storage error).
    int purchase(int no);
    void closeShop();                 // tag 10994
    void closeConfirm();              // tag 20994
    void closeNotice();               // tag 30994

private:
    YardContext& yard_;
    Hooks hooks_;
    Util::Rows catnips_;
};
