/*
 * Plays actions on nodes of the fixture's scene and checks what they leave behind. Time moves
 * through step(dt, count), so a result follows from the action's duration and the seconds handed
 * out, not from the wall clock. Two tests are tables whose rows build an action with a lambda, run
 * it on a new node and compare the end state. The others make callbacks remove nodes, stop actions
 * or replace the scene while the frame is still being worked through, then look at what the
 * following frames do.
 */
#include <functional>
#include <string>

#include "CoreFixture.h"
#include "engine/Action.h"
#include "engine/Sprite.h"

using namespace engine;
using qbtest::CoreTest;

using Actions = CoreTest;

// The loop gives the node a non-trivial start state, so relative and absolute actions end
// differently. From position (10, 10), moving by (-5, 5) ends at (5, 15); from rotation 10,
// rotating by 45 ends at 55, while rotating to 45 ends at 45.
TEST_F(Actions, IntervalActionsReachTheirEndStates) {
    struct Case {
        const char* what;
        // A factory instead of a ready action, so a row's action is created just before it is run
        // and does not have to outlive the frames stepped for earlier rows.
        std::function<Action*()> make;
        std::function<void(Node*)> check;
    };
    const Case cases[] = {
        {"move to", [] { return MoveTo::create(0.5f, Vec2(30, 40)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(30, 40)); }},
        {"move by", [] { return MoveBy::create(0.5f, Vec2(-5, 5)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(5, 15)); }},
        {"scale to", [] { return ScaleTo::create(0.5f, 3); }, [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleY(), 3); }},
        {"scale by", [] { return ScaleBy::create(0.5f, 3, 0.5f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 6); EXPECT_FLOAT_EQ(n->getScaleY(), 0.5f); }},
        {"rotate to", [] { return RotateTo::create(0.5f, 45); }, [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 45); }},
        {"rotate by", [] { return RotateBy::create(0.5f, 45); }, [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 55); }},
        {"fade out", [] { return FadeOut::create(0.5f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"fade in", [] { return FadeIn::create(0.5f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"fade to", [] { return FadeTo::create(0.5f, 50); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 50); }},
        {"tint to", [] { return TintTo::create(0.5f, 0, 0, 0); },
         [](Node* n) { EXPECT_EQ(n->getColor(), Color3B(0, 0, 0)); }},
        {"blink restores visibility", [] { return Blink::create(0.5f, 3); },
         [](Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"hide", [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"spline ends at the last point",
         [] { return CardinalSplineTo::create(0.5f, {Vec2(10, 10), Vec2(20, 0), Vec2(0, -60)}, 0.5f); },
         [](Node* n) { EXPECT_NEAR(n->getPositionX(), 0, 1e-4); EXPECT_NEAR(n->getPositionY(), -60, 1e-4); }},
        {"spawn runs both", [] { return Spawn::create(MoveTo::create(0.5f, Vec2(1, 2)), ScaleTo::create(0.25f, 2), nullptr); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(1, 2)); EXPECT_FLOAT_EQ(n->getScale(), 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = Node::create();
        n->setPosition(10, 10);
        n->setRotation(10);
        // Unequal scales show that ScaleBy multiplies per axis: 2 × 3 = 6 for x and 1 × 0.5 = 0.5
        // for y.
        n->setScale(2, 1);
        n->setOpacity(128);
        scene->addChild(n);
        n->runAction(c.make());
        // Six steps of 0.1 s make 0.6 s, past the longest duration of 0.5 s. Five would leave
        // reaching the end to float rounding.
        step(0.1f, 6);
        c.check(n);
        // A finished action has to leave the node by itself; reaching the end value is not enough.
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        n->removeFromParent();
    }
}

TEST_F(Actions, MidwayValuesAreInterpolated) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveTo::create(1, Vec2(100, 0)));
    // A quarter of the one second move has passed, so x is 100 × 0.25 = 25.
    step(0.25f);
    EXPECT_NEAR(n->getPositionX(), 25, 1e-3);
    // Blink: hidden in the first half of each slice.
    Node* b = Node::create();
    scene->addChild(b);
    // Two blinks in 1 s give slices of 0.5 s: hidden up to 0.25 s, shown up to 0.5 s. The checks
    // fall at 0.1 s (hidden) and 0.1 + 0.2 = 0.3 s (shown).
    b->runAction(Blink::create(1, 2));
    step(0.1f);
    EXPECT_FALSE(b->isVisible());
    step(0.2f);
    EXPECT_TRUE(b->isVisible());
    // Cardinal spline passes through its inner points.
    Node* s = Node::create();
    scene->addChild(s);
    // Three points make two equal segments, so half the duration lands on the middle point (10,
    // 20).
    s->runAction(CardinalSplineTo::create(1, {Vec2(0, 0), Vec2(10, 20), Vec2(20, 0)}, 0.5f));
    step(0.5f);
    EXPECT_NEAR(s->getPositionX(), 10, 1e-3);
    EXPECT_NEAR(s->getPositionY(), 20, 1e-3);
}

// The same composite actions run once at 60 steps of 1/60 s and once at a
// single step of 1 s: same end state, same callbacks.
TEST_F(Actions, FrameRateDoesNotChangeEndStateOrCallbackCount) {
    struct Case {
        const char* what;
        // Callbacks due within one second, whatever the step size.
        int expectedCalls;
        // Takes the counter by reference. It is a local of run(), so the callbacks must not fire
        // after run() has returned.
        std::function<Action*(int&)> make;
    };
    // Rows are timed so that some events fall exactly at 1.0 s. With the call first, a 0.1 s round
    // fires at 0, 0.1 and so on up to 1.0, which is 11 calls; with the call last, ten rounds give
    // 10.
    const Case cases[] = {
        {"sequence of delays and calls", 3,
         [](int& c) {
             // The calls are due at 0.3, 0.6 and 1.0 s. The third sits on the very end of the run,
             // so sixty added steps of 1/60 s must reach it in spite of rounding.
             return Sequence::create(DelayTime::create(0.3f), CallFunc::create([&c] { ++c; }), MoveBy::create(0.3f, Vec2(30, 0)),
                                     CallFunc::create([&c] { ++c; }), DelayTime::create(0.4f),
                                     CallFunc::create([&c] { ++c; }), nullptr);
         }},
        {"repeat 10 × 0.1 s", 10,
         [](int& c) { return Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), CallFunc::create([&c] { ++c; }), nullptr), 10); }},
        {"repeat forever 0.1 s (call first)", 11,
         [](int& c) { return RepeatForever::create(Sequence::create(CallFunc::create([&c] { ++c; }), DelayTime::create(0.1f), nullptr)); }},
        {"repeat forever 1/3 s", 3,
         [](int& c) { return RepeatForever::create(Sequence::create(MoveBy::create(1.0f / 3, Vec2(3, 0)), CallFunc::create([&c] { ++c; }), nullptr)); }},
        {"nested repeats", 16,
         [](int& c) {
             // An inner repeat takes 4 × 0.05 = 0.2 s and the scaling 0.05 s, so four outer rounds
             // fill exactly 1 s. They make 4 × 4 = 16 calls and scale by 1.1 four times, about
             // 1.464.
             return Repeat::create(Sequence::create(Repeat::create(Sequence::create(DelayTime::create(0.05f), CallFunc::create([&c] { ++c; }), nullptr), 4),
                                                    ScaleBy::create(0.05f, 1.1f), nullptr),
                                   4);
         }},
        {"spawn with a sequence", 1, [](int& c) {
             // The branches end at 0.7 s and 0.5 s, so both are over within the second. In the
             // coarse run one step has to finish both and still fire the call once.
             return Spawn::create(RotateBy::create(0.7f, 70), Sequence::create(DelayTime::create(0.5f), CallFunc::create([&c] { ++c; }), nullptr), nullptr);
         }},
    };
    struct End {
        int calls;
        float x, rotation, scale;
        // Shows whether both runs agree on what is still active, since the repeat-forever rows do
        // not end by themselves.
        std::size_t running;
    };
    // Plays one row on a fresh node for dt × steps seconds, which is 1 s for both callers, and
    // returns the state as plain values that outlive the node.
    auto run = [&](const Case& c, float dt, int steps) {
        int calls = 0;
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(c.make(calls));
        step(dt, steps);
        // Read before the removal below, which ends the node's actions and would hide the number
        // still running.
        End e{calls, n->getPositionX(), n->getRotation(), n->getScale(), n->getNumberOfRunningActions()};
        // Also ends the repeat-forever rows, whose callbacks refer to the local calls that goes
        // away on return.
        n->removeFromParent();
        return e;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        End fine = run(c, 1.0f / 60, 60);
        End coarse = run(c, 1.0f, 1);
        EXPECT_EQ(fine.calls, coarse.calls);
        // Comparing the two runs is not enough: both could be wrong by the same amount, so one is
        // also held to the expected count.
        EXPECT_EQ(fine.calls, c.expectedCalls);
        EXPECT_NEAR(fine.x, coarse.x, 1e-3);
        EXPECT_NEAR(fine.rotation, coarse.rotation, 1e-3);
        EXPECT_NEAR(fine.scale, coarse.scale, 1e-4);
        EXPECT_EQ(fine.running, coarse.running);
    }
}

TEST_F(Actions, CallbackRemovingItsOwnNodeIsSafeAndEndsThatNodesActions) {
    Node* n = Node::create();
    scene->addChild(n);
    int after = 0;
    // The callback takes away the node that owns the sequence being run. The step after it has no
    // delay and would fire in the same frame if the sequence went on.
    n->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([n] { n->removeFromParent(); }),
                                  CallFunc::create([&] { ++after; }), nullptr));
    // The repeated call has no duration, so the round must not be replayed endlessly within one
    // frame.
    n->runAction(RepeatForever::create(CallFunc::create([&] { ++after; })));
    // A weak token tells whether the node is gone without touching n, which may not be used after
    // the removal.
    std::weak_ptr<const void> token = n->lifeToken();
    step(0.05f);
    // Taken at 0.05 s, before the delay of 0.1 s is over. The sequence was started before the
    // repeat, so it removes the node first and the count must stay at this value.
    int before = after;
    step(0.2f);  // the node is removed and freed within this frame
    step(0.2f);
    EXPECT_TRUE(token.expired());
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // The second action ran this frame only if it came before the removal.
    EXPECT_EQ(after, before);
}

TEST_F(Actions, RemoveSelfAndOtherNodesInTheSameFrameStayPredictable) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), nullptr));
    // b removes a sibling that also runs actions, then keeps going itself.
    Node* c = Node::create();
    scene->addChild(c);
    c->runAction(MoveBy::create(1, Vec2(100, 0)));
    // Removes c while the frame's actions are being run, so the pass has to cope with another
    // node's actions vanishing under it and still carry on with b.
    b->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([c] { c->removeFromParent(); }),
                                  MoveBy::create(0.1f, Vec2(10, 0)), nullptr));
    // The delay uses 0.1 s of the 0.15 s and the remaining 0.05 s passes on to the move: 10 × 0.05
    // / 0.1 = 5. Dropping the remainder would leave b at 0.
    step(0.15f);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_NEAR(b->getPositionX(), 5, 1e-3);  // 0.05 s of its move this frame
    // More time than the 0.05 s the move still needs, so b stops at 10 and does not overshoot.
    step(0.1f);
    EXPECT_NEAR(b->getPositionX(), 10, 1e-3);
}

TEST_F(Actions, CallbackStoppingItsOwnActionsEndsThemAtOnce) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    // The first frame brings a full second, enough for the whole sequence. If stopping took effect
    // only at the next frame, the move would reach x = 50 and the second call would raise calls to
    // 2.
    n->runAction(Sequence::create(CallFunc::create([&, n] { ++calls; n->stopAllActions(); }),
                                  MoveBy::create(0.1f, Vec2(50, 0)), CallFunc::create([&] { ++calls; }), nullptr));
    // Started after the sequence, so it is stopped before its first turn and y stays 0.
    n->runAction(MoveBy::create(1, Vec2(0, 100)));
    step(1.0f);
    step(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);

    // Stopping and starting again from a callback: the new action runs from
    // the next frame.
    Node* m = Node::create();
    scene->addChild(m);
    m->runAction(CallFunc::create([m] {
        m->stopAllActions();
        m->runAction(MoveBy::create(1, Vec2(60, 0)));
    }));
    step(0.5f);
    // The replacement gets none of the frame in which it was started. The next half second then
    // moves it by 60 × 0.5 = 30.
    EXPECT_EQ(m->getPositionX(), 0);
    step(0.5f);
    EXPECT_NEAR(m->getPositionX(), 30, 1e-3);
}

TEST_F(Actions, CallbackReplacingTheSceneTakesEffectNextFrame) {
    Node* n = Node::create();
    scene->addChild(n);
    Scene* next = Scene::create();
    RefPtr<Scene> keepNext(next);
    int laterInFrame = 0;
    // The replacement is only requested here. The running scene stays until the frame ends, so the
    // second action still gets its turn and raises laterInFrame.
    n->runAction(CallFunc::create([next] { Director::getInstance()->replaceScene(next); }));
    n->runAction(CallFunc::create([&] { ++laterInFrame; }));
    // Keeps the replaced scene, and n as its child, alive for the checks after the second step.
    RefPtr<Scene> old(scene);
    step();
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_EQ(laterInFrame, 1);
    step();
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_FALSE(old->isRunning());
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, TagsFindAndStopActions) {
    Node* n = Node::create();
    scene->addChild(n);
    Action* a = MoveBy::create(1, Vec2(10, 0));
    a->setTag(4902);
    n->runAction(a);
    Action* b = RepeatForever::create(ScaleBy::create(1, 1.005f));
    b->setTag(30);
    n->runAction(b);
    EXPECT_EQ(n->getActionByTag(4902), a);
    EXPECT_EQ(n->getActionByTag(5), nullptr);
    n->stopActionByTag(4902);
    n->stopActionByTag(5);  // none: nothing happens
    // Half of the stopped move would have given x = 5, so x = 0 shows that it got no time, while
    // the untouched scaling action still counts as running.
    step(0.5f);
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(n->getNumberOfRunningActions(), 1u);
    n->stopAction(b);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(Actions, PausedOrDetachedNodesDoNotAdvance) {
    Node* n = Node::create();
    RefPtr<Node> keep(n);  // not in a tree: the end of the frame would free it
    n->runAction(MoveBy::create(1, Vec2(100, 0)));
    // Time that passes outside a running scene is not made up later: after joining, 0.25 s gives
    // 25, not 75.
    step(0.5f);  // not in the scene yet
    EXPECT_EQ(n->getPositionX(), 0);
    scene->addChild(n);
    step(0.25f);
    EXPECT_NEAR(n->getPositionX(), 25, 1e-3);
    n->pause();
    step(0.25f);
    EXPECT_NEAR(n->getPositionX(), 25, 1e-3);
    n->resume();
    // Of the 1.25 s stepped in total only two quarters count, so x is 50. The paused quarter is
    // left out in the same way as the detached half second.
    step(0.25f);
    EXPECT_NEAR(n->getPositionX(), 50, 1e-3);
}
