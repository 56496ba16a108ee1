#pragma once
// The ranking per cat kind: the kinds the player has collected, four to a
// page, and for a chosen kind a popup with the best owners, seven to a page.
#include <vector>

#include "data/Util.h"
#include "engine/Ref.h"
#include "screens/RankingBaseLayer.h"

class KindRankingLayer : public RankingBaseLayer {
public:
    static constexpr int kKindsPerPage = 4, kRowsPerPage = 7;
    static constexpr int kKindPicture = 500, kKindName = 600, kKindMenu = 5000, kKindButton = 5500;
    static constexpr int kPopup = 2101, kPopupLabel = 201;
    static constexpr int kPopupHead = 1500, kRankRow = 1600, kScoreRow = 1610, kNameRow = 1620;
    static constexpr int kPrev2 = 14000, kPrev2Menu = 14010, kNext2 = 14001, kNext2Menu = 14011;

    static KindRankingLayer* create() { return engine::makeRef<KindRankingLayer>(); }
    const char* className() const override { return "KindRankingLayer"; }

    // Kind pages for n collected kinds: whole pages of four, one more for a part page or below four.
    static int kindPageCountFor(int n) { return pagesFor(n, kKindsPerPage); }
    // Ranking pages for n entries: whole pages of seven, one more for a part page or for none.
    static int rankPageCountFor(int n) { return pagesFor(n, kRowsPerPage); }

    void showCatPage(int page);
    void pageChange(bool next);
    void pushPageArrow(engine::Ref* sender);
    void pushKindBtn(engine::Ref* sender);
    void requestRanking();
    void onRanking(const online::KindRankingResult& result);
    void showRankPage(int page);
    void rankPageChange(bool next);
    void pushRankPageArrow(engine::Ref* sender);
    void closePopup(engine::Ref* sender);

    const std::vector<int>& collected() const { return collected_; }
    int kindPage() const { return kindPage_; }
    int kind() const { return kind_; }
    int rankPage() const { return rankPage_; }
    bool rankingOpen() const { return rankingOpen_; }

protected:
    KindRankingLayer() = default;
    bool init();
    void turnPage(bool next) override { rankingOpen_ ? rankPageChange(next) : pageChange(next); }

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    void showKindRows(bool visible);
    // Adds n to the ranking popup dx, dy screen points from its centre,
    // drawn unscaled.
    static void placeInPopup(engine::Node* popup, engine::Node* n, float dx, float dy, int tag, int z = 5);

    Util::Rows kinds_;
    std::vector<int> collected_;
    int kindPage_ = 1, kindPageCount_ = 1;
    int kind_ = 0;
    int rankPage_ = 1, rankPageCount_ = 1;
    bool rankingOpen_ = false;
    std::vector<online::KindRankingEntry> entries_;
};
