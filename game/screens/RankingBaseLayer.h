#pragma once
// What the two ranking screens share (the owner ranking and the ranking per
// cat kind): a dimmed full-screen layer that swallows touches, the frame,
// the "page/count" label, page arrows at the screen's sides, turning the
// page by a swipe of more than 100 points, the loading popup while a
// request is on its way, and the texts of a ranking row.
#include <array>
#include <string>

#include "engine/Menu.h"
#include "engine/Node.h"
#include "online/Online.h"

namespace engine {
class Label;
}

class RankingBaseLayer : public engine::LayerColor {
public:
    static constexpr int kFrame = 2100, kPageLabel = 200, kLoading = 900;
    static constexpr int kPrev = 4000, kPrevMenu = 4010, kNext = 4001, kNextMenu = 4011;

    // The swipe rule: start x − end x beyond ±100 points turns the page.
    void swipe(float startX, float endX);
    // Shows the loading popup (tag 900) unless it is up.
    void showLoading();

protected:
    // The screen and its frame "popup004.png", scaled kScaleX × kScaleY at
    // the screen's centre raised by 18.
    static constexpr float kScaleX = 1.1f, kScaleY = 1.2f;
    // Height of the texts at the frame's foot (page label, header) above its
    // lower edge: clear of the frame's border, which is 11 points high there.
    static constexpr float kFootY = 24;
    // A ranking row's texts, x offsets from the rank's right edge.
    static constexpr std::array<float, 3> kRowColumnX = {0, 4, 58};

    bool initFrame();
    // A page turn by a swipe.
    virtual void turnPage(bool next) = 0;
    engine::Rect frameBox() const;

    // Pages for n rows of perPage: whole pages, one more for a part page or for none.
    static int pagesFor(int n, int perPage);
    static std::string pageText(int page, int count);
    // One page on from page, kept within 1 … count.
    static int turned(int page, int count, bool next);
    // After a turn from old to page: the label (when there is one) shows
    // it, and the page sound plays when the page moved.
    static void showTurn(engine::Label* label, int old, int page, int count);
    // The page label "1/count", right-aligned 10 points inside the frame's
    // right edge, kFootY above its lower edge.
    void addPageLabel(int count);
    // The arrows of page (of count) at height y: previous (prevTag, in menu
    // prevTag + 10) unless on page 1, next (prevTag + 1, in menu prevTag +
    // 11) unless on the last page.
    void addPageArrows(int page, int count, float y, int z, int prevTag, engine::MenuItem::Callback select);
    // Closes the loading popup; false when the reply failed (its error
    // popup is shown).
    bool replied(online::Outcome outcome);

    // A text of a ranking screen: size in Helvetica, red on the player's
    // own row, black otherwise, anchored at anchorX on its middle.
    static engine::Label* rowText(const std::string& text, float size, bool own, float anchorX);
    // Rank "第%d名" (anchored right), score "【%d%s】" and name (anchored left).
    static std::array<engine::Label*, 3> rowTexts(int rank, int score, const char* suffix, const std::string& name,
                                                  bool own);
    static int tagOf(engine::Ref* sender);

private:
    float touchStartX_ = 0;
};
