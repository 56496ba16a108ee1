/*
 * Checks when node timers and per-frame updates fire by running them against a simulated clock. A
 * test adds nodes to the fixture's scene, schedules callbacks that bump a counter or append to a
 * log, advances time with step() and compares what was collected. The callbacks capture locals by
 * reference, so a timer must not run after the locals it writes to are gone.
 */
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/Scheduler.h"

using namespace engine;
using qbtest::CoreTest;

using Timers = CoreTest;

TEST_F(Timers, SelfUnschedulingTimerRunsOnceEvenWhenDtCoversSeveralIntervals) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->schedule([&, n](float) { ++calls; n->unschedule("t"); }, 0.1f, "t");
    step(1.0f);
    step(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(n->isScheduled("t"));
}

// Covers two ways to lose a due timer: "b" is unscheduled by a timer that runs before it in the
// same pass, "c" by an update, and updates run before timers. Only "a" is left, once per step.
TEST_F(Timers, TimerUnscheduledByAnotherCallbackDoesNotRunThatFrame) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<std::string> log;
    n->schedule([&, n](float) { log.push_back("a"); n->unschedule("b"); }, 0.5f, "a");
    n->schedule([&](float) { log.push_back("b"); }, 0.5f, "b");
    // An update that unschedules a timer before timers run.
    Node* m = Node::create();
    scene->addChild(m);
    m->schedule([&](float) { log.push_back("c"); }, 0.5f, "c");
    struct Killer : Node {
        Node* victim = nullptr;
        void update(float) override { victim->unschedule("c"); }
    };
    auto* k = new Killer();
    // autorelease() hands over the reference from new; from then on the scene keeps the node
    // alive.
    k->autorelease();
    k->victim = m;
    scene->addChild(k);
    k->scheduleUpdate();
    step(0.5f);
    step(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a"}));
}

TEST_F(Timers, DueSeveralTimesInOneFrameRunsThatManyTimesWithTheInterval) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<float> dts;
    n->schedule([&](float dt) { dts.push_back(dt); }, 0.1f, "t");
    step(0.35f);
    EXPECT_EQ(dts.size(), 3u);
    // The callback gets its interval, not the 0.35 s frame. The 0.05 s left over counts towards
    // the fourth call.
    for (float d : dts) EXPECT_FLOAT_EQ(d, 0.1f);
    step(0.05f);  // 0.40 in all
    EXPECT_EQ(dts.size(), 4u);
}

TEST_F(Timers, RepeatDelayAndOnceCountTheSameAtAnyFrameRate) {
    struct Case {
        const char* what;
        float interval;
        // Counts the calls after the first, so 3 means four calls.
        unsigned repeat;
        // Takes the place of the first interval: 0.25 with interval 0.25 fires at 0.25, 0.5, 0.75
        // and 1.0.
        float delay;
        // −1 marks the per-frame timer, whose count depends on the frame rate.
        int expected;  // calls within 1 s
    };
    const Case cases[] = {
        {"every 0.1 s", 0.1f, REPEAT_FOREVER, 0, 10},
        {"every 0.5 s, once now and every 35 s style", 0.5f, REPEAT_FOREVER, 0, 2},
        {"repeat 3 (4 calls)", 0.1f, 3, 0, 4},
        {"delay 0.25 then every 0.25", 0.25f, REPEAT_FOREVER, 0.25f, 4},
        {"schedule once after 0.3", 0, 0, 0.3f, 1},
        {"every frame", 0, REPEAT_FOREVER, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = [&](float dt, int steps) {
            int calls = 0;
            Node* n = Node::create();
            scene->addChild(n);
            n->schedule([&](float) { ++calls; }, c.interval, c.repeat, c.delay, "t");
            step(dt, steps);
            // The timer writes to this call's local counter, so it must be gone before the lambda
            // returns.
            n->removeFromParent();
            return calls;
        };
        int fine = run(1.0f / 60, 60);
        int coarse = run(1.0f, 1);
        if (c.expected < 0) {
            EXPECT_EQ(fine, 60);
            EXPECT_EQ(coarse, 1);
        } else {
            EXPECT_EQ(fine, c.expected);
            EXPECT_EQ(coarse, c.expected);
        }
    }
}

TEST_F(Timers, OrderIsUpdatesByPriorityThenTimersByCreation) {
    std::vector<std::string> log;
    struct U : Node {
        std::vector<std::string>* log = nullptr;
        std::string name;
        void update(float) override { log->push_back(name); }
    };
    auto make = [&](const std::string& name, int prio) {
        auto* u = new U();
        u->autorelease();
        u->log = &log;
        u->name = name;
        scene->addChild(u);
        u->scheduleUpdateWithPriority(prio);
        return u;
    };
    Node* t = Node::create();
    scene->addChild(t);
    t->schedule([&](float) { log.push_back("timer1"); }, 0, "1");
    make("u0", 0);
    make("u-1", -1);
    t->schedule([&](float) { log.push_back("timer2"); }, 0, "2");
    make("u0b", 0);
    // Reusing a key keeps the timer's place.
    t->schedule([&](float) { log.push_back("timer1'"); }, 0, "1");
    step();
    // Updates and timers were scheduled interleaved, so creation order alone cannot give this
    // list; u0 and u0b share priority 0 and keep their order.
    EXPECT_EQ(log, (std::vector<std::string>{"u-1", "u0", "u0b", "timer1'", "timer2"}));
}

TEST_F(Timers, ScheduledDuringThePassStartsNextFrame) {
    Node* n = Node::create();
    scene->addChild(n);
    int inner = 0;
    n->schedule(
        [&, n](float) {
            // With interval and delay 0 it would be due at once if the running pass picked it up.
            n->scheduleOnce([&](float) { ++inner; }, 0, "inner");
        },
        0, 0, 0, "outer");
    step();
    EXPECT_EQ(inner, 0);
    step();
    EXPECT_EQ(inner, 1);
    step();
    EXPECT_EQ(inner, 1);
}

TEST_F(Timers, PausedTargetsWaitAndGlobalTimersAlwaysRun) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0, global = 0;
    n->schedule([&](float) { ++calls; }, 0.1f, "t");
    director()->getScheduler()->schedule([&](float) { ++global; }, nullptr, 0.1f, REPEAT_FOREVER, 0, "g");
    n->pause();
    step(0.5f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(global, 5);
    n->resume();
    step(0.1f);
    // One call, not six: the 0.5 s spent paused is not made up.
    EXPECT_EQ(calls, 1);
    director()->getScheduler()->unschedule("g", nullptr);
    step(0.1f);
    EXPECT_EQ(global, 6);
}

TEST_F(Timers, NodeRemovedByItsOwnTimerIsSafe) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    // Removing the node drops its last reference while its own callback is still running.
    n->schedule([&, n](float) { ++calls; n->removeFromParent(); }, 0.1f, "t");
    n->scheduleUpdate();
    step(0.05f);  // the frame it was made in is over: only its parent holds it
    step(1.0f);   // due ten times, but the node is freed by the first call
    step(1.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
}

TEST_F(Timers, ReaddingANodeRescheduledInTheSameFrameKeepsItUpdated) {
    struct Counter : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto* c = new Counter();
    c->autorelease();
    RefPtr<Counter> keep(c);
    scene->addChild(c);
    c->scheduleUpdate();
    step();
    // Removed with cleanup and added again, rescheduled, all inside one timer.
    Node* t = Node::create();
    scene->addChild(t);
    t->scheduleOnce(
        [&, c](float) {
            c->removeFromParent();
            scene->addChild(c);
            c->scheduleUpdate();
        },
        0, "swap");
    step();
    step(1.0f / 60, 3);
    // One update in the first step, one before the swap because updates precede timers, then
    // three: the old registration must neither cancel the new one nor add a second call.
    EXPECT_EQ(c->updates, 2 + 3);
}
