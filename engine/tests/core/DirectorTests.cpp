/*
 * Steps the director by hand and checks what a frame does, and in which order. Lambdas hooked into
 * input, timers, actions, the network poll and the main-thread queue write to local logs and
 * counters, which are compared after the step. Other tests cover requests that wait for the next
 * frame, such as a new scene or a posted function, and the cases in which step() refuses to run.
 * The game clock is shared, so a test that sets it goes back to system time at its end.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "engine/Action.h"
#include "engine/Event.h"
#include "engine/GameClock.h"

using namespace engine;
using qbtest::CoreTest;

using Frames = CoreTest;

namespace {
// Writes its update and draw calls to a log owned by the test. The pointer must be set before the
// first frame, because both overrides use it unchecked.
struct Logger : Node {
    std::vector<std::string>* log = nullptr;
    void update(float) override { log->push_back("update"); }
    void draw(Renderer&, const AffineTransform&, std::uint8_t) override { log->push_back("draw"); }
};
} // namespace

TEST_F(Frames, OneStepRunsTheStagesInTheDocumentedOrder) {
    std::vector<std::string> log;
    auto* n = new Logger();
    // Node::create() would make a plain Node, so the object comes from new and its first reference
    // is handed to the pool. The scene then keeps it alive as a child.
    n->autorelease();
    n->log = &log;
    scene->addChild(n);
    n->scheduleUpdate();
    // An interval of 0 makes the timer fire once per frame.
    n->schedule([&](float) { log.push_back("timer"); }, 0, "t");
    n->runAction(CallFunc::create([&] { log.push_back("action"); }));
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) { log.push_back("input"); return true; };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, -1);
    director()->setNetworkPoll([&] { log.push_back("network"); });
    director()->runOnMainThread([&] { log.push_back("queue"); });
    director()->injectTouchBegan(1, Vec2(10, 10));
    // A fixed start makes the advance exact: 1000 plus the 0.5 s step is 1000.5.
    GameClock::instance().set(1000);
    EXPECT_TRUE(director()->step(0.5f));
    // The hooks were registered in another order (timer, action, input, network, queue), so the
    // sequence comes from the frame and not from registration.
    EXPECT_EQ(log, (std::vector<std::string>{"input", "update", "timer", "action", "network", "queue", "draw"}));
    EXPECT_DOUBLE_EQ(GameClock::instance().nowPrecise(), 1000.5);  // the clock moved with the frame
    GameClock::instance().useSystemTime();
    EXPECT_EQ(director()->getTotalFrames(), 1u);
}

TEST_F(Frames, FunctionsPostedFromOtherThreadsRunOnTheNextFrameInOrder) {
    std::vector<int> seen;
    std::atomic<int> posted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                // Encodes the thread and its running number in one value: item 37 of thread 2 is
                // 2037, which / 1000 and % 1000 split again into 2 and 37.
                director()->runOnMainThread([&seen, t, i] { seen.push_back(t * 1000 + i); });
                ++posted;
            }
        });
    // With the threads joined, the 400 functions are posted before the step. The vector needs no
    // lock, as its writes happen inside that frame.
    for (auto& th : threads) th.join();
    EXPECT_TRUE(seen.empty());  // nothing runs outside a frame
    step();
    ASSERT_EQ(seen.size(), 400u);
    // Each thread's functions in the order it posted them.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : seen)
            if (v / 1000 == t) {
                // Strictly greater also rules out a function that ran twice. How the threads
                // interleave is left open; only the order within a thread counts.
                EXPECT_GT(v % 1000, last);
                last = v % 1000;
            }
    }
    // A function posted from a queued function waits for the next frame.
    int later = 0;
    // Functions posted while the queue runs are left for later, so one that keeps posting itself
    // cannot hold the frame open.
    director()->runOnMainThread([&] { director()->runOnMainThread([&] { ++later; }); });
    step();
    EXPECT_EQ(later, 0);
    step();
    EXPECT_EQ(later, 1);
}

TEST_F(Frames, ReplacementTakesEffectAtTheStartOfTheNextFrame) {
    Scene* next = Scene::create();
    Node* child = Node::create();
    next->addChild(child);
    int timerCalls = 0;
    // Scheduled while the scene is not running yet, so the timer must start working when the scene
    // enters.
    child->schedule([&](float) { ++timerCalls; }, 0, "t");
    Node* old = Node::create();
    scene->addChild(old);
    // Nothing but the outgoing scene keeps this node, so the token's expiry shows that the old
    // tree was let go.
    std::weak_ptr<const void> oldToken = old->lifeToken();
    director()->replaceScene(next);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_FALSE(child->isRunning());
    step();
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_TRUE(child->isRunning());
    EXPECT_EQ(timerCalls, 1);  // the new scene gets the frame that showed it
    EXPECT_TRUE(oldToken.expired());
    // Replacing twice before a frame: the last one wins.
    Scene* a = Scene::create();
    Scene* b = Scene::create();
    director()->replaceScene(a);
    // Overwrites the pending request for a; the two do not queue up.
    director()->replaceScene(b);
    step();
    EXPECT_EQ(director()->getRunningScene(), b);
}

TEST_F(Frames, StoppedLoopRunsNothingUntilStartedAgain) {
    int calls = 0;
    Node* n = Node::create();
    scene->addChild(n);
    n->schedule([&](float) { ++calls; }, 0, "t");
    GameClock::instance().set(500);
    director()->stopAnimation();
    // A stopped director returns false without touching timers or the clock, which is why the
    // clock still reads 500.
    EXPECT_FALSE(director()->step(1.0f / 60));
    EXPECT_EQ(calls, 0);
    EXPECT_DOUBLE_EQ(GameClock::instance().nowPrecise(), 500);
    director()->startAnimation();
    EXPECT_TRUE(director()->step(1.0f / 60));
    EXPECT_EQ(calls, 1);
    GameClock::instance().useSystemTime();
}

TEST_F(Frames, ScreenGeometryDefaultsToTheDesignArea) {
    Director* d = director();
    EXPECT_EQ(d->getVisibleSize(), Size(320, 568));
    EXPECT_EQ(d->getVisibleOrigin(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(d->getContentScaleFactor(), 2);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
    // Show-all in a window of another shape: scaled uniformly, centred.
    d->setFrameSize(1080, 1920);
    Viewport v = d->getViewport();
    EXPECT_NEAR(v.scale, 1080.0 / 320, 1e-4);
    EXPECT_NEAR(v.width, 1080, 1e-3);
    EXPECT_NEAR(v.y, (1920 - 568 * 1080.0 / 320) / 2, 1e-3);
    EXPECT_EQ(d->getVisibleSize(), Size(320, 568));
    // Now the height limits the scale: 1136 / 568 = 2. The content is 640 wide, so each side bar
    // is (2000 - 640) / 2 = 680.
    d->setFrameSize(2000, 1136);
    v = d->getViewport();
    EXPECT_NEAR(v.scale, 2, 1e-5);
    EXPECT_NEAR(v.x, (2000 - 640) / 2.0, 1e-3);
}

TEST_F(Frames, PausedDirectorKeepsInputAndDrawingButFreezesTime) {
    int timer = 0, touches = 0, queued = 0;
    Node* n = Node::create();
    scene->addChild(n);
    n->schedule([&](float) { ++timer; }, 0, "t");
    n->runAction(MoveBy::create(1, Vec2(60, 0)));
    auto* l = EventListenerTouchOneByOne::create();
    // Returning false leaves the touch unclaimed; the call is still counted.
    l->onTouchBegan = [&](Touch*, Event*) { ++touches; return false; };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    director()->pause();
    director()->injectTouchBegan(1, Vec2(1, 1));
    director()->runOnMainThread([&] { ++queued; });
    step(0.5f);
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(n->getPositionX(), 0);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(queued, 1);
    director()->resume();
    // The half second spent in pause is not caught up, so the move is at 60 × 0.5 = 30 and the
    // timer has fired once.
    step(0.5f);
    EXPECT_EQ(timer, 1);
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
}

TEST_F(Frames, MakeRefRunsInitAndRefusesAFailedOne) {
    struct Good : Node {
        bool init() { setTag(5); return true; }
    };
    struct Bad : Node {
        bool init() { return false; }
    };
    Good* g = makeRef<Good>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getTag(), 5);
    // A failed init() gives null and not a half-built object, so callers have to test the result.
    EXPECT_EQ(makeRef<Bad>(), nullptr);
    step();  // g is released with the frame
}

TEST_F(Frames, AStepFromInsideAFrameIsRefused) {
    Node* n = Node::create();
    scene->addChild(n);
    bool nested = true;
    // nested starts as true, so the check below also fails if the callback did not run at all.
    n->scheduleOnce([&](float) { nested = director()->step(1.0f / 60); }, 0, "nest");
    step();
    EXPECT_FALSE(nested);
    EXPECT_EQ(director()->getTotalFrames(), 1u);
    // The refusal does not stick: once the outer frame is over, stepping works again.
    EXPECT_TRUE(director()->step(1.0f / 60));
}
