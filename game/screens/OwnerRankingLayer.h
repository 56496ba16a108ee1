#pragma once
// The owner ranking of the game server, ten rows a page: mode 1 ranks owners
// with more than ten guests by satisfaction, mode 3 by number of cats. A
// button toggles between the server's two ranking types.
#include <vector>

#include "engine/Ref.h"
#include "screens/RankingBaseLayer.h"

class OwnerRankingLayer : public RankingBaseLayer {
public:
    static constexpr int kPerPage = 10;
    static constexpr int kHeader = 201;
    static constexpr int kRankRow = 600, kScoreRow = 610, kNameRow = 620;
    static constexpr int kTypeMenu = 5000, kTypeButton = 5001;

    // The ranking a choice button opens (2063 owners by satisfaction, 2064
    // per kind, 2065 owners by cats), already asking for its first page;
    // nullptr for any other tag.
    static engine::Node* createFor(int buttonTag);
    // Its title bar picture.
    static const char* titleBarFor(int buttonTag);

    // The layer without a request (createFor starts the first one).
    static OwnerRankingLayer* create(int mode) { return engine::makeRef<OwnerRankingLayer>(mode); }
    const char* className() const override { return "OwnerRankingLayer"; }

    // Pages for n entries: whole pages of ten, one more for a part page or for none.
    static int pageCountFor(int n) { return pagesFor(n, kPerPage); }

    void requestRanking(int type, int mode);
    void onRanking(const online::OwnerRankingResult& result);
    void showRankPage(int page);
    void pageChange(bool next);
    void pushRankTypeBtn(engine::Ref* sender);
    void pushPageArrow(engine::Ref* sender);
    void removeRankRows();

    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    int mode() const { return mode_; }
    int typeFlag() const { return typeFlag_; }
    const std::vector<online::OwnerRankingEntry>& entries() const { return entries_; }

protected:
    explicit OwnerRankingLayer(int mode) : mode_(mode) {}
    bool init() { return initFrame(); }
    void turnPage(bool next) override { pageChange(next); }

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    int page_ = 1;
    int pageCount_ = 1;
    int mode_ = 1;
    bool modeSet_ = false;
    int typeFlag_ = 0;
    std::vector<online::OwnerRankingEntry> entries_;
};
