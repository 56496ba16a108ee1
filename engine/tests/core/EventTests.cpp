/*
 * Injects touches and key taps and checks which listeners hear them, and in what order. The
 * fixture's add() makes a node whose listener writes its name and the phase to a shared log, and
 * tap() plays a whole touch and steps one frame. A test arranges nodes by z, parent, visibility or
 * priority, taps one point and compares the log. Some replace a probe's callbacks to change the
 * tree in the middle of a dispatch.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/Event.h"

using namespace engine;
using qbtest::CoreTest;

namespace {
// A 100 × 100 node at the origin with a recording listener.
struct Probe {
    // Borrowed pointers: the parent keeps the node and the dispatcher the listener, so use neither
    // after the node is removed unless something else holds it.
    Node* node = nullptr;
    EventListenerTouchOneByOne* listener = nullptr;
};
} // namespace

// Holds the log that the probes share. It is not emptied between taps, so a test that taps several
// times must clear it or count the earlier entries in.
class Touches : public CoreTest {
protected:
    // Here claim is the answer given to a touch that hits the node, and swallow says whether a
    // claimed touch is kept from listeners further down.
    Probe add(Node* parent, const std::string& name, int z, bool claim, bool swallow) {
        Probe p;
        p.node = Node::create();
        p.node->setContentSize(Size(100, 100));
        parent->addChild(p.node, z);
        p.listener = EventListenerTouchOneByOne::create();
        p.listener->setSwallowTouches(swallow);
        // The callback outlives this call, so the name, the claim and the node pointer are
        // captured by value.
        p.listener->onTouchBegan = [this, name, claim, n = p.node](Touch* t, Event*) {
            // Tests the box in world space, since touch locations arrive in world points and the
            // node may sit under moved or scaled parents.
            Rect r = n->getNodeToWorldTransform().apply(Rect(0, 0, 100, 100));
            // A miss is not logged, so an absent ".began" can mean that the touch fell outside the
            // node as well as that it was not delivered.
            if (!r.containsPoint(t->getLocation())) return false;
            // Logged before the answer, so a listener that looks at the touch but declines it
            // still shows up.
            log.push_back(name + ".began");
            return claim;
        };
        p.listener->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        p.listener->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        p.listener->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(p.listener, p.node);
        return p;
    }
    // Sends one touch through its phases before a single step. The shared id 1 ties the phases
    // together, and the shift by (1, 1) gives the move a real distance.
    void tap(Vec2 p) {
        director()->injectTouchBegan(1, p);
        director()->injectTouchMoved(1, p + Vec2(1, 1));
        director()->injectTouchEnded(1, p + Vec2(1, 1));
        step();
    }
    std::vector<std::string> log;
};

TEST_F(Touches, NodeDrawnLastHearsFirstAndSwallowingStopsTheRest) {
    add(scene, "low", 1, true, true);
    add(scene, "high", 2, true, true);
    tap(Vec2(50, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"high.began", "high.moved", "high.ended"}));
}

TEST_F(Touches, NonSwallowingClaimLetsLowerListenersClaimToo) {
    add(scene, "low", 1, true, true);
    add(scene, "high", 2, true, false);
    tap(Vec2(50, 50));
    // A phase reaches both claimers before the next one starts, with the upper node first.
    EXPECT_EQ(log, (std::vector<std::string>{"high.began", "low.began", "high.moved", "low.moved", "high.ended",
                                             "low.ended"}));
}

TEST_F(Touches, OnlyClaimersHearTheRestOfTheTouch) {
    add(scene, "low", 1, true, true);
    add(scene, "high", 2, false, true);  // looks but does not claim
    tap(Vec2(50, 50));
    // The upper listener has swallowing switched on, yet the lower one still gets the touch:
    // swallowing works only together with a claim.
    EXPECT_EQ(log, (std::vector<std::string>{"high.began", "low.began", "low.moved", "low.ended"}));
}

TEST_F(Touches, DrawOrderFollowsTheTreeNotRegistration) {
    Node* back = Node::create();
    Node* front = Node::create();
    scene->addChild(front, 5);
    scene->addChild(back, -1);
    add(front, "front", 0, true, true);
    add(back, "back", 10, true, true);  // high z, but under a parent drawn first
    // Registered last and inside the front branch, but z -1 puts it below its sibling with z 0.
    // Neither late registration nor a high z in another branch brings a node to the top.
    Probe child = add(front, "behindParent", -1, true, true);
    (void)child;
    tap(Vec2(50, 50));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "front.began");
}

TEST_F(Touches, FixedPrioritiesSurroundTheSceneGraph) {
    // Must not swallow, or the listener with priority 5 would hear nothing.
    add(scene, "graph", 1, true, false);
    auto fixed = [&](const std::string& name, int prio) {
        auto* l = EventListenerTouchOneByOne::create();
        // Declines the touch, so it logs one entry and stays out of the later phases.
        l->onTouchBegan = [this, name](Touch*, Event*) { log.push_back(name); return false; };
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, prio);
    };
    fixed("after", 5);
    fixed("first", -10);
    fixed("second", -1);
    // Priority 0 is not accepted for a fixed listener. Negative values run before the scene graph
    // and positive ones after it, lower numbers first.
    fixed("refused", 0);
    tap(Vec2(50, 50));
    EXPECT_EQ(log[0], "first");
    EXPECT_EQ(log[1], "second");
    EXPECT_EQ(log[2], "graph.began");
    EXPECT_EQ(log[3], "after");
    EXPECT_EQ(std::count(log.begin(), log.end(), "refused"), 0);
}

TEST_F(Touches, InvisibleNodesAndNodesUnderInvisibleParentsHearNothing) {
    Node* parent = Node::create();
    scene->addChild(parent, 1);
    add(parent, "child", 0, true, true);
    add(scene, "hidden", 2, true, true).node->setVisible(false);
    // The child's own flag stays true, so its silence comes from the parent. When the parent is
    // shown again, the other node with the higher z is still hidden and the child is heard first.
    parent->setVisible(false);
    tap(Vec2(50, 50));
    EXPECT_TRUE(log.empty());
    parent->setVisible(true);
    tap(Vec2(50, 50));
    EXPECT_EQ(log.front(), "child.began");
}

TEST_F(Touches, PausedNodesAndDisabledListenersHearNothing) {
    Probe p = add(scene, "p", 1, true, true);
    p.node->pause();
    tap(Vec2(50, 50));
    EXPECT_TRUE(log.empty());
    p.node->resume();
    p.listener->setEnabled(false);
    tap(Vec2(50, 50));
    EXPECT_TRUE(log.empty());
    p.listener->setEnabled(true);
    tap(Vec2(50, 50));
    // Just the last tap is in the log, as began, moved and ended. The paused node and the disabled
    // listener left nothing behind.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(Touches, NodeRemovedDuringDispatchGetsNoFurtherEvents) {
    Probe low = add(scene, "low", 1, true, false);
    Probe high = add(scene, "high", 2, true, false);
    // high removes low while the touch begins; then removes itself on move.
    high.listener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("high.began");
        // The lower listener is next in line for this very phase, because the upper one does not
        // swallow. Removing its node must take it out of the dispatch already under way.
        low.node->removeFromParent();
        return true;
    };
    high.listener->onTouchMoved = [&](Touch*, Event*) {
        log.push_back("high.moved");
        // The end of the touch is already injected, but the claimer is gone by then, so no further
        // entry follows.
        high.node->removeFromParent();
    };
    tap(Vec2(50, 50));
    EXPECT_EQ(log, (std::vector<std::string>{"high.began", "high.moved"}));
    EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 0u);
}

TEST_F(Touches, ListenersAddedDuringDispatchHearTheNextTouch) {
    Probe a = add(scene, "a", 1, true, false);
    a.listener->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("a.began");
        // The size is 1 just after the first entry, so the node is added once. In the second tap
        // "late.began" comes first and "a.began" makes the size 2, so no further node is added.
        if (log.size() == 1) add(scene, "late", 2, true, false);
        return true;
    };
    tap(Vec2(50, 50));
    EXPECT_EQ(std::count(log.begin(), log.end(), "late.began"), 0);
    log.clear();
    tap(Vec2(50, 50));
    EXPECT_EQ(log.front(), "late.began");
}

TEST_F(Touches, LocationsArriveInWorldPointsAndConvertToNodeSpace) {
    Node* n = Node::create();
    n->setPosition(100, 200);
    n->setScale(2);
    scene->addChild(n);
    Vec2 got, local, start;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) { return true; };
    l->onTouchEnded = [&](Touch* t, Event*) {
        got = t->getLocation();
        start = t->getStartLocation();
        // Undoes the node's position and scale: (120 - 100) / 2 = 10 and (240 - 200) / 2 = 20.
        local = n->convertTouchToNodeSpace(t);
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    director()->injectTouchBegan(3, Vec2(110, 220));
    director()->injectTouchEnded(3, Vec2(120, 240));
    step();
    EXPECT_EQ(got, Vec2(120, 240));
    EXPECT_EQ(start, Vec2(110, 220));
    EXPECT_EQ(local, Vec2(10, 20));
    // Window pixels (top-left origin) to world: a 640 × 1136 window shows the
    // design area at scale 2; a wider window adds bars at the sides.
    EXPECT_EQ(director()->windowToWorld(0, 1136), Vec2(0, 0));
    EXPECT_EQ(director()->windowToWorld(640, 0), Vec2(320, 568));
    director()->setFrameSize(1000, 1136);
    // The design area takes 640 of the 1000 pixels, so the left bar is 180 wide and pixel 180 is
    // world x = 0. The y axis flips: (1136 - 568) / 2 = 284.
    EXPECT_EQ(director()->windowToWorld(180, 568), Vec2(0, 284));
}

TEST_F(Touches, BackKeyReachesKeyListenersAsCode6) {
    std::vector<int> released;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode c, Event*) { released.push_back(static_cast<int>(c)); };
    Node* n = Node::create();
    scene->addChild(n);
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(k, n);
    director()->injectKeyTap(KeyCode::Back);
    step();
    // Pins the numeric value of the key code, so renumbering the enum fails here, and shows that
    // one tap gives one release.
    EXPECT_EQ(released, std::vector<int>{6});
    n->removeFromParent();
    director()->injectKeyTap(KeyCode::Back);
    step();
    EXPECT_EQ(released.size(), 1u);
}
