#pragma once
// The yard's side of the guide (the tutorial): its pages over the yard and
// the blinking arrow that points at the next thing to touch. Its steps are
// the key-value integer "step_no"; its pages and arrows live only on screen.
#include <functional>
#include <vector>

#include "yard/YardContext.h"

class Guide {
public:
    // What the guide asks of the yard before a page may open: whether a
    // gesture is still under way (a press, the door opening or shutting, a
    // visitor let through and not yet shown).
    struct Hooks {
        std::function<bool()> gestureUnderWay;
    };

    explicit Guide(YardContext& yard) : yard_(yard) {}
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // Tutorial page `page` over the yard (tag and z 15000), and the arrow of
    // `arrowStep` with it when one is given. A page never opens during a
    // press or a drag, over another page or over a popup that waits for an
    // answer, nor before the button it names answers: it waits, and
    // update() opens it once nothing holds it, in the order asked.
    void show(int page, int arrowStep = 0);
    // Opens the next page that may open now (each frame).
    void update();
    // A page still waiting whose moment has passed is not shown.
    void withdraw(int page);
    // A page of the guide is on screen.
    bool pageShown() const;
    // Pages asked for and not yet opened.
    std::vector<int> waiting() const;

    // The arrow of a step (tag 15100); step 13 is a short one at the cat
    // being stroked.
    void arrow(int step);
    // The arrow goes and the guide moves on to step + 1.
    void passArrow(int step);
    // Shows again what the guide had on screen when the game last stopped,
    // so a new owner is never left before a locked menu with nothing to follow.
    void resume();
    // Where the arrow of a step goes, in the layer's space, and its turn;
    // false when the node it points at is not there.
    bool arrowPlace(int step, engine::Vec2& at, float& rotation) const;

    // The menu button the run of a page names (0: none).
    static int namedButton(int page);

private:
    struct Waiting {
        int page;
        int arrowStep;
    };
    // Whether a page may open now, and opening it.
    bool mayOpen(int page) const;
    bool answerAwaited() const;
    void open(const Waiting& w);
    // A node's position in the layer's space (a menu's: its first button's).
    engine::Vec2 pointOf(const engine::Node* node) const;

    YardContext& yard_;
    Hooks hooks_;
    std::vector<Waiting> queue_;
};
