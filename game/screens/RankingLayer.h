#pragma once
// The owner ranking of the game server, ten rows a page: mode 1 ranks owners
// with more than ten guests by satisfaction, mode 3 by number of cats. A
// button toggles between the server's two ranking types.
#include <string>
#include <vector>

#include "Online.h"
#include "engine/Node.h"

class RankingLayer : public engine::LayerColor {
public:
    static constexpr int kPerPage = 10;
    static constexpr int kFrame = 2100;
    static constexpr int kPageLabel = 200, kHeader = 201;
    static constexpr int kRankRow = 600, kScoreRow = 610, kNameRow = 620;
    static constexpr int kPrev = 4000, kPrevMenu = 4010, kNext = 4001, kNextMenu = 4011;
    static constexpr int kTypeMenu = 5000, kTypeButton = 5001;
    static constexpr int kLoading = 900;

    // The ranking a choice button opens (2063 owners by satisfaction, 2064
    // per kind, 2065 owners by cats), already asking for its first page;
    // nullptr for any other tag.
    static engine::Node* createFor(int buttonTag);
    // Its title bar picture.
    static const char* titleBarFor(int buttonTag);

    // The layer without a request (createFor starts the first one).
    static RankingLayer* create(int mode);
    const char* className() const override { return "RankingLayer"; }

    // Pages for n entries: whole pages of ten, one more for a part page or for none.
    static int pageCountFor(int n);

    void http_CallRanking(int type, int mode);
    void onRanking(const online::OwnerRankingResult& result);
    void rankView(int page);
    void pageChange(bool next);
    void rankTypeChange(engine::Ref* sender);
    void aboutPageSelect(engine::Ref* sender);
    void deleRankParts();
    void callLoading();
    // The swipe rule: start x − end x beyond ±100 points turns the page.
    void swipe(float startX, float endX);

    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    int mode() const { return mode_; }
    int typeFlag() const { return typeFlag_; }
    const std::vector<online::OwnerRankingEntry>& entries() const { return entries_; }

protected:
    RankingLayer() = default;
    bool init(int mode);
    engine::Rect frameBox() const;
    int page_ = 1;
    int pageCount_ = 1;
    int mode_ = 1;
    bool modeSet_ = false;
    int typeFlag_ = 0;
    float touchStartX_ = 0;
    std::vector<online::OwnerRankingEntry> entries_;
};
