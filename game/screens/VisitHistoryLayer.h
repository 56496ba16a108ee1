#pragma once
// The visit history: every ended visit, the latest departure first, four to
// a page, paged by arrows or a swipe of more than 100 points. A line shows
// the cat, its kind's name (or "？？？" for a kind never collected), the
// departure time, the satisfaction reached and the koban that visit earned.
// It writes nothing; the opener closes it.
#include "data/Util.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class VisitHistoryLayer : public engine::LayerColor {
public:
    static constexpr int kPanel = 2100, kPageLabel = 200;
    static constexpr int kPicture = 500, kSilverIcon = 510, kGoldIcon = 520, kName = 600, kTime = 610, kPercent = 620,
                         kSilver = 630, kGold = 640;
    static constexpr int kBack = 4000, kBackMenu = 4010, kForward = 4001, kForwardMenu = 4011;

    static VisitHistoryLayer* create() { return engine::makeRef<VisitHistoryLayer>(); }
    const char* className() const override { return "VisitHistoryLayer"; }

    void showCatPage(int page);
    void pageChange(bool forward);
    void pushPageArrow(engine::Ref* sender);
    // A touch that began at startX and ended at endX.
    void swipe(double startX, double endX);

    // Koban earned by a visit that reached percent of a kind paying money.
    static int earned(int percent, int money);

    int currentPage() const { return page_; }
    int pageCount() const { return pageCount_; }

protected:
    VisitHistoryLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    Util::Rows kinds_;
    Util::Rows departed_;
    int page_ = 1;
    int pageCount_ = 1;
    double touchX_ = 0, touchY_ = 0;
};
