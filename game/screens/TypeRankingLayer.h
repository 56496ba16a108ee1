#pragma once
// The ranking per cat kind: the kinds the player has collected, four to a
// page, and for a chosen kind a popup with the best owners, seven to a page.
#include <vector>

#include "Online.h"
#include "Util.h"
#include "engine/Node.h"

class TypeRankingLayer : public engine::LayerColor {
public:
    static constexpr int kKindsPerPage = 4, kRowsPerPage = 7;
    static constexpr int kFrame = 2100, kPageLabel = 200;
    static constexpr int kKindPicture = 500, kKindName = 600, kKindMenu = 5000, kKindButton = 5500;
    static constexpr int kPrev = 4000, kPrevMenu = 4010, kNext = 4001, kNextMenu = 4011;
    static constexpr int kPopup = 2101, kPopupLabel = 201;
    static constexpr int kPopupHead = 1500, kRankRow = 1600, kScoreRow = 1610, kNameRow = 1620;
    static constexpr int kPrev2 = 14000, kPrev2Menu = 14010, kNext2 = 14001, kNext2Menu = 14011;
    static constexpr int kLoading = 900;

    static TypeRankingLayer* create();
    const char* className() const override { return "TypeRankingLayer"; }

    // Kind pages for n collected kinds: whole pages of four, one more for a part page or below four.
    static int kindPageCountFor(int n);
    // Ranking pages for n entries: whole pages of seven, one more for a part page or for none.
    static int rankPageCountFor(int n);

    void catView(int page);
    void pageChange(bool next);
    void aboutPageSelect(engine::Ref* sender);
    void pushAboutBtn(engine::Ref* sender);
    void http_CallRanking();
    void onRanking(const online::KindRankingResult& result);
    void rankView(int page);
    void pageChange2(bool next);
    void aboutPageSelect2(engine::Ref* sender);
    void closeControl(engine::Ref* sender);
    void swipe(float startX, float endX);

    const std::vector<int>& collected() const { return collected_; }
    int kindPage() const { return kindPage_; }
    int kindPageCount() const { return kindPageCount_; }
    int kind() const { return kind_; }
    int rankPage() const { return rankPage_; }
    int rankPageCount() const { return rankPageCount_; }
    bool rankingOpen() const { return rankingOpen_; }

protected:
    TypeRankingLayer() = default;
    bool init();
    void showKindRows(bool visible);
    Util::Rows kinds_;
    std::vector<int> collected_;
    int kindPage_ = 1, kindPageCount_ = 1;
    int kind_ = 0;
    int rankPage_ = 1, rankPageCount_ = 1;
    bool rankingOpen_ = false;
    float touchStartX_ = 0;
    std::vector<online::KindRankingEntry> entries_;
};
