/*
 * Checks where nodes lie and how the tree treats them. The geometry tests compare boxes and
 * converted points with values worked out by hand. The tree tests add, reorder and remove children
 * and compare the result with a simple model or with the parent links. Removal is also checked
 * from outside, because a node's timers, actions and listeners are held by managers that must drop
 * them when the node is cleaned up.
 */
#include <algorithm>
#include <random>

#include "CoreFixture.h"
#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Event.h"
#include "engine/Node.h"
#include "engine/NodeInfo.h"
#include "engine/Scheduler.h"

using namespace engine;
using qbtest::CoreTest;

namespace {
// Compares with a tolerance, because rotated boxes go through sine and cosine and rarely come out
// exact. The text names the failing row.
void expectRect(const Rect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.origin.x, x, 1e-3) << what;
    EXPECT_NEAR(r.origin.y, y, 1e-3) << what;
    EXPECT_NEAR(r.size.width, w, 1e-3) << what;
    EXPECT_NEAR(r.size.height, h, 1e-3) << what;
}
} // namespace

using NodeGeometry = CoreTest;

// The box starts at the position minus the anchor share of the scaled size. For the centre that is
// (10 - 50, 20 - 25) = (-40, -5), and at scale 2 it is (10 - 100, 20 - 50) = (-90, -30). Rotated
// by 90° clockwise around the bottom-left corner, the long side points down, so the box runs from
// y = -80 to 20.
TEST_F(NodeGeometry, BoundingBoxInParentSpaceAppliesAnchorScaleAndRotation) {
    struct Case {
        const char* what;
        Vec2 anchor;
        float sx, sy, rotation;
        // When true, the position names the bottom-left corner, so a centred anchor still gives a
        // box at (10, 20).
        bool ignoreAnchor;
        Rect expected;
    };
    // A 100 × 50 node at (10, 20).
    const Case cases[] = {
        {"anchor bottom-left", {0, 0}, 1, 1, 0, false, {10, 20, 100, 50}},
        {"anchor centre", {0.5f, 0.5f}, 1, 1, 0, false, {-40, -5, 100, 50}},
        {"anchor top-right", {1, 1}, 1, 1, 0, false, {-90, -30, 100, 50}},
        {"centre, scale 2", {0.5f, 0.5f}, 2, 2, 0, false, {-90, -30, 200, 100}},
        {"bottom-left, scale 2 × 0.5", {0, 0}, 2, 0.5f, 0, false, {10, 20, 200, 25}},
        {"centre, rotated 90° clockwise", {0.5f, 0.5f}, 1, 1, 90, false, {-15, -30, 50, 100}},
        {"bottom-left, rotated 90° clockwise", {0, 0}, 1, 1, 90, false, {10, -80, 50, 100}},
        {"bottom-left, rotated 180°", {0, 0}, 1, 1, 180, false, {-90, -30, 100, 50}},
        {"negative scale mirrors around the anchor", {0, 0}, -1, 1, 0, false, {-90, 20, 100, 50}},
        {"anchor ignored for the position", {0.5f, 0.5f}, 1, 1, 0, true, {10, 20, 100, 50}},
    };
    for (const Case& c : cases) {
        // Has no parent: the box is given in parent space and needs the node's own values alone.
        Node* n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setPosition(10, 20);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.sx, c.sy);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectRect(n->getBoundingBox(), c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
                   c.expected.size.height, c.what);
    }
}

TEST_F(NodeGeometry, WorldAndNodeSpaceConversionsRoundTripThroughNestedTransforms) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize(Size(20, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);

    // The child's anchor (its centre) lies at parent (10, 10) = world (120, 120).
    Vec2 w = child->convertToWorldSpaceAR(Vec2(0, 0));
    EXPECT_NEAR(w.x, 120, 1e-4);
    EXPECT_NEAR(w.y, 120, 1e-4);
    // The child's centre is at (10, 10) in its parent and its half size is 10, so its corner falls
    // on the parent's origin, world (100, 100).
    Vec2 corner = child->convertToWorldSpace(Vec2(0, 0));  // bottom-left of its content
    EXPECT_NEAR(corner.x, 100, 1e-4);
    EXPECT_NEAR(corner.y, 100, 1e-4);
    Vec2 local = child->convertToNodeSpace(Vec2(120, 120));
    EXPECT_NEAR(local.x, 10, 1e-4);
    EXPECT_NEAR(local.y, 10, 1e-4);
    // The AR variants measure from the anchor and the others from the bottom-left corner, so the
    // same world point is (0, 0) here and (10, 10) above.
    Vec2 ar = child->convertToNodeSpaceAR(Vec2(120, 120));
    EXPECT_NEAR(ar.x, 0, 1e-4);
    EXPECT_NEAR(ar.y, 0, 1e-4);

    // Rotation in the chain: a round trip still lands where it started.
    parent->setRotation(30);
    child->setRotation(-75);
    // Different scales per axis make the order of scaling and rotating matter, so undoing them in
    // the wrong order would show in the round trip.
    child->setScale(0.5f, 1.5f);
    for (Vec2 p : {Vec2(0, 0), Vec2(3, -7), Vec2(250, 12.5f)}) {
        Vec2 back = child->convertToWorldSpace(child->convertToNodeSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3);
        EXPECT_NEAR(back.y, p.y, 1e-3);
    }
    // A node not in any tree: world space is its parent's space.
    Node* lone = Node::create();
    lone->setPosition(5, 6);
    EXPECT_EQ(lone->convertToWorldSpace(Vec2(1, 1)), Vec2(6, 7));
}

TEST_F(NodeGeometry, ScenesAndLayersCoverTheVisibleAreaFromTheirPosition) {
    Layer* layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), Size(320, 568));
    // The box begins at the layer's position, so its anchor does not shift it.
    expectRect(layer->getBoundingBox(), 0, 0, 320, 568, "layer");
    EXPECT_EQ(scene->getContentSize(), Size(320, 568));
    // The alpha of the four-part colour becomes the opacity, and the other three parts the colour.
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 100));
    EXPECT_EQ(dim->getOpacity(), 100);
    EXPECT_EQ(dim->getColor(), Color3B(0, 0, 0));
}

using NodeTree = CoreTest;

// Keeps a plain list of what the order should be, updates it alongside the real tree, and sorts it
// only at the end.
TEST_F(NodeTree, EqualZKeepsOrderOfArrivalThroughManyInsertsAndReorders) {
    Node* parent = Node::create();
    // A fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    // seq numbers the arrivals and breaks ties between equal z values; tag links an entry to its
    // node.
    struct Entry { int z; int seq; int tag; };
    std::vector<Entry> expected;
    int seq = 0;
    for (int i = 0; i < 300; ++i) {
        // Gives -2 to 2. The cast comes before the subtraction, as the generator's unsigned result
        // would wrap below zero. With five values for 300 children, ties are frequent.
        int z = static_cast<int>(rng() % 5) - 2;
        Node* c = Node::create();
        parent->addChild(c, z, i);
        expected.push_back({z, seq++, i});
    }
    // Reordering counts as a new arrival within the new z.
    for (int k = 0; k < 100; ++k) {
        int tag = static_cast<int>(rng() % 300);
        int z = static_cast<int>(rng() % 5) - 2;
        parent->reorderChild(parent->getChildByTag(tag), z);
        // Takes a new arrival number even if z stays the same, so the child moves behind its
        // equals.
        for (auto& e : expected)
            if (e.tag == tag) e = {z, seq++, tag};
    }
    // Removing some never disturbs the rest.
    for (int tag = 0; tag < 300; tag += 7) {
        parent->removeChildByTag(tag);
        expected.erase(std::remove_if(expected.begin(), expected.end(), [&](const Entry& e) { return e.tag == tag; }),
                       expected.end());
    }
    std::stable_sort(expected.begin(), expected.end(), [](const Entry& a, const Entry& b) {
        return a.z != b.z ? a.z < b.z : a.seq < b.seq;
    });
    // Stops the test on a difference, since the loop below indexes both lists with the same
    // counter. No frame has run, so the child list must be in order without one.
    ASSERT_EQ(parent->getChildrenCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parent->getChildren()[i]->getTag(), expected[i].tag) << "at " << i;
        EXPECT_EQ(parent->getChildren()[i]->getLocalZOrder(), expected[i].z);
    }
}

TEST_F(NodeTree, TagLookupsAreCheckedAndRemovalIsNoOpWhenMissing) {
    Node* n = Node::create();
    scene->addChild(n, 3, 10000);
    EXPECT_EQ(scene->getChildByTag(10000), n);
    EXPECT_EQ(scene->getChildByTag(4), nullptr);
    scene->removeChildByTag(4);  // nothing there
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    scene->removeChildByTag(10000);
    EXPECT_EQ(scene->getChildByTag(10000), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(NodeTree, AddingTwiceOrMakingACycleIsRefused) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    a->addChild(b);
    scene->addChild(b);   // already has a parent
    // A cycle would leave walks up or down the tree without an end. The refused calls must also
    // leave the existing links as they were.
    b->addChild(a);       // would be its own ancestor
    a->addChild(a);
    EXPECT_EQ(b->getParent(), a);
    EXPECT_EQ(a->getParent(), scene);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(NodeTree, RemovingANodeEndsItsActionsTimersListenersAndLifeToken) {
    Node* n = Node::create();
    scene->addChild(n);
    int timerCalls = 0, touches = 0;
    n->runAction(RepeatForever::create(MoveBy::create(1, Vec2(10, 0))));
    n->schedule([&](float) { ++timerCalls; }, 0, "tick");
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) { ++touches; return true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    std::weak_ptr<const void> token = n->lifeToken();
    step();
    EXPECT_EQ(timerCalls, 1);

    RefPtr<Node> keep(n);  // still referenced, but cleaned up
    n->removeFromParent();
    // The token ends with the clean-up and not with the memory: keep still holds the node. Code
    // that watches the token therefore sees a removed node as gone.
    EXPECT_TRUE(token.expired());
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(n->isScheduled("tick"));
    EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 0u);
    const Vec2 before = n->getPosition();
    // The listener claims any touch without a hit test, so a listener left behind would certainly
    // count this one.
    director()->injectTouchBegan(1, Vec2(0, 0));
    step(1.0f / 60, 3);
    EXPECT_EQ(timerCalls, 1);
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(n->getPosition(), before);
}

TEST_F(NodeTree, ReaddedWithoutCleanupKeepsItsTimersAndActions) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    Node* n = Node::create();
    a->addChild(n);
    int calls = 0;
    n->schedule([&](float) { ++calls; }, 0, "tick");
    n->runAction(MoveBy::create(1, Vec2(60, 0)));
    step();
    // Move it to another parent from inside its own timer.
    n->schedule(
        [&, n](float) {
            // Removal gives up the parent's reference. Without this one the node could be freed
            // before it is added again, while its own timer is running.
            RefPtr<Node> keep(n);
            // Passing false skips the clean-up that would end the timers and the move. The timer
            // fires in each of the four frames below, so the node is taken out and put back every
            // time.
            n->removeFromParentAndCleanup(false);
            b->addChild(n);
        },
        0, "move");
    step(1.0f / 60, 4);
    EXPECT_EQ(n->getParent(), b);
    // One frame before the second timer and four after it make 5 calls. The move gains 60 / 60 = 1
    // per frame, so x is 5: changing parents neither loses nor doubles a frame.
    EXPECT_EQ(calls, 5);
    EXPECT_NEAR(n->getPositionX(), 5, 1e-3);
}

TEST_F(NodeTree, DestroyedTreeLeavesNothingBehindInTheManagers) {
    {
        Node* root = Node::create();
        scene->addChild(root);
        for (int i = 0; i < 50; ++i) {
            Node* c = Node::create();
            // The action, timer and listener are set up before the child has a parent, so
            // registrations made while detached must be cleaned up too.
            c->runAction(RepeatForever::create(RotateBy::create(1, 90)));
            c->schedule([](float) {}, 0.5f, "t");
            auto* l = EventListenerTouchOneByOne::create();
            l->onTouchBegan = [](Touch*, Event*) { return false; };
            director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, c);
            root->addChild(c);
        }
        step();
        // Only the root is removed by hand; the clean-up has to reach its 50 children.
        root->removeFromParent();
    }
    // Gives the managers one more frame before they are counted. The counts cover the whole
    // director, so the fixture itself must not leave anything registered.
    step();
    EXPECT_EQ(director()->getScheduler()->timerCount(), 0u);
    EXPECT_EQ(director()->getActionManager()->targetCount(), 0u);
    EXPECT_EQ(director()->getEventDispatcher()->listenerCount(), 0u);
}

TEST_F(NodeTree, DescribeReportsTheNodesState) {
    Node* n = Node::create();
    n->setContentSize(Size(40, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(100, 50);
    n->setTag(7);
    n->setOpacity(150);
    n->setColor(Color3B(10, 20, 30));
    scene->addChild(n, 4);
    NodeInfo i = describeNode(n);
    EXPECT_EQ(i.className, "Node");
    EXPECT_EQ(i.tag, 7);
    EXPECT_EQ(i.z, 4);
    EXPECT_EQ(i.opacity, 150);
    EXPECT_EQ(i.color, Color3B(10, 20, 30));
    // The centred anchor moves the corner by half the size: 100 - 20 = 80 and 50 - 10 = 40.
    expectRect(i.worldBox, 80, 40, 40, 20, "world box");
    int count = 0;
    walkTree(scene, [&](const Node&, const NodeInfo& info) { count += info.depth == 1 ? 1 : 0; });
    EXPECT_EQ(count, 1);
    // Fixes part of the text form, so changing the order or spacing of the class name, tag and z
    // in the dump fails here.
    EXPECT_NE(dumpTree(scene).find("Node tag=7 z=4"), std::string::npos);
}
