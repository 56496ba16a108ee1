#pragma once
// The life of the cats in the yard: the state-change table every change of
// state and animation goes through, random rest, sleep and runs, wandering,
// depth and scale by where a cat stands, keeping cats from standing on each
// other; hungry cats finding bowls and eating; touches on cats (a tap opens
// the status popup, a sideways rub strokes, an upward drag lifts); strokes
// and their score; the speech bubbles.
#include "yard/YardContext.h"

class Cat;
class YardObjects;

class CatLife : private YardTags {
public:
    CatLife(YardContext& yard, YardObjects& objects) : yard_(yard), objects_(objects) {}

    // ---- states
    // The single way a cat changes state and animation (the code table).
    void statusChange(int tag, int code);
    // The kind of the cat in slot tag − 1; 0 when unknown.
    int kindOf(int tag) const;
    // Ends a rest, a sleep, a run or a stroke before an episode (a meal, a play).
    void endActivityForEpisode(int tag, Cat* cat);
    // Random changes of the cat tick: at most one cat of those before the
    // first engaged one starts resting, sleeping or running; resting and
    // sleeping cats may wake.
    void maybeStartRest();
    void maybeWake();
    // A random spot of the floor (the extension's half too when owned).
    engine::Vec2 randomSpot() const;
    void runaway(int tag);

    // ---- place and depth
    void scaleAdjust(int tag);
    void zOrderAdjust(int tag);
    // Pushes overlapping cats apart.
    void keepApart(int tag);
    // The cat's bubble follows it.
    void followBubble(int tag);

    // ---- eating
    void searchFoods(int tag);
    void eatStart(int tag);

    // ---- stroking
    // Each frame of a cat being stroked: rub motion counts, the stroke's
    // time runs out (the lesson pages around the first stroke).
    void strokeFrame(int tag);
    void stroking(int tag);
    void strokingEnd(int tag);

    // ---- bubbles and the status popup
    void showSpeechBubble(int tag, int bubble);
    void hideSpeechBubble(int tag);
    void showStatusPopup(int catNo);

    // ---- touches (world points; q is the point in the yard node)
    // A touch began: the lowest tag under the finger is touched; true when a
    // cat was hit.
    bool touchBegan(engine::Vec2 p);
    // A move of the touch: rubs and lifts; false when this move ends the
    // touch's handling for this frame.
    bool touchMoved(engine::Vec2 p, engine::Vec2 q);
    void touchEnded();

private:
    void endSleepOrRest(int tag, Cat* cat);
    void tapCheck(int tag);
    void strokePulse(Cat* cat);

    YardContext& yard_;
    YardObjects& objects_;
};
