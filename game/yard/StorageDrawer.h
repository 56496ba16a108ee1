#pragma once
// The storage drawer at the left edge of the yard: items put away by kind,
// eight kinds to a page, paged with a vertical swipe and dragged out again
// into the yard. It slides open and shut with its tab.
#include <cstddef>
#include <utility>
#include <vector>

#include "yard/YardContext.h"

class YardObjects;

class StorageDrawer : private YardTags {
public:
    StorageDrawer(YardContext& yard, YardObjects& objects) : yard_(yard), objects_(objects) {}

    void build();                 // setStorage: the tab, its panel and strip
    void view(int page);
    void refresh(int page);       // redraws page `page`
    void pageChange(bool next);
    void pushTab();               // opens or shuts it (a drawer at rest only)
    bool isOpen() const { return open_; }
    int page() const { return page_; }
    // Stored kinds: catalogue index → count, in index order.
    std::vector<std::pair<int, std::size_t>> storedKinds() const;

    // ---- touches while it is open
    void touchBegan(const engine::Vec2& world);
    void touchMoved(const engine::Vec2& world);
    void touchEnded(const engine::Vec2& world);

private:
    YardContext& yard_;
    YardObjects& objects_;
    int page_ = 0;
    bool open_ = false;
};
