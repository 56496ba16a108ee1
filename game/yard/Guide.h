#pragma once
// The yard's side of the guide (the tutorial): its pages over the yard and
// the blinking arrow that points at the next thing to touch. Its steps are
// the key-value integer "step_no"; its pages and arrows live only on screen.
#include "yard/YardContext.h"

class Guide {
public:
    explicit Guide(YardContext& yard) : yard_(yard) {}

    // Tutorial page `page` over the yard (tag and z 15000).
    void show(int page);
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

    // The stroking lesson's page (13) when a lesson stroke ends, never over
    // the cat being stroked; `then` (14 after a stroke that ran out, 15 after
    // one completed) follows once it is closed.
    void showLessonThen(int then);
    // The page owed after the lesson's page, when one is; true when shown.
    bool showAfterLesson();

    // A lesson page opened during a stroke: the stroke waits until the
    // guide's next step is taken.
    bool lessonPending() const { return lessonPending_; }
    void setLessonPending(bool pending) { lessonPending_ = pending; }

private:
    // A node's position in the layer's space (a menu's: its first button's).
    engine::Vec2 pointOf(const engine::Node* node) const;

    YardContext& yard_;
    bool lessonPending_ = false;
    int afterLesson_ = 0;
};
