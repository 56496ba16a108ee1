// Pixels follow what the running scene shows: textures in use keep theirs;
// those nobody uses keep them only within the idle budget, the longest unused
// giving theirs back first, and are read again (same size) when shown again.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using qbtest::CoreTest;

namespace {

// Remembers which pictures are loaded, by name, and how often each was read.
class PixelTrackingRenderer : public NullRenderer {
public:
    bool loadTexture(const std::string& path, TextureInfo& out) override {
        if (!NullRenderer::loadTexture(path, out)) return false;
        const std::string name = std::filesystem::path(path).filename().string();
        loaded[out.handle] = name;
        ++reads[name];
        return true;
    }
    void unloadTexture(std::uint64_t handle) override { loaded.erase(handle); }
    std::vector<std::string> loadedNames() const {
        std::vector<std::string> out;
        for (const auto& [h, name] : loaded) out.push_back(name);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::map<std::uint64_t, std::string> loaded;
    std::map<std::string, int> reads;
};

class TextureCacheTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        auto owned = std::make_unique<PixelTrackingRenderer>();
        r = owned.get();
        director()->setRenderer(std::move(owned));
        scene = Scene::create();  // setRenderer emptied the caches; a fresh scene
        director()->runWithScene(scene);
        for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) png(name, 20, 10);  // 800 bytes each
        cache()->setIdleBudget(2 * 800);
    }
    TextureCache* cache() { return director()->getTextureCache(); }
    Sprite* show(const char* name) {
        Sprite* s = Sprite::create(path(name));
        scene->addChild(s);
        return s;
    }
    PixelTrackingRenderer* r = nullptr;
};

} // namespace

TEST_F(TextureCacheTest, IdlePixelsStayWithinTheBudgetAndThoseInUseAlways) {
    std::map<std::string, Sprite*> shown;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) shown[name] = show(name);
    step();
    EXPECT_EQ(r->loadedNames(), (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png"}))
        << "in use, all are kept, whatever the budget";
    EXPECT_EQ(cache()->loadedBytes(), 4u * 800);
    EXPECT_EQ(cache()->idleBytes(), 0u);

    // a, b and c leave the scene in that order: a, the longest unused, goes.
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        shown[name]->removeFromParent();
        step();
    }
    EXPECT_EQ(r->loadedNames(), (std::vector<std::string>{"b.png", "c.png", "d.png"}));
    EXPECT_EQ(cache()->idleBytes(), 2u * 800);
    Texture* a = cache()->addImage(path("a.png"));
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isLoaded());

    // Shown again, a is read again before it is drawn, with the same size;
    // b and c, idle, fit the budget.
    Sprite* again = show("a.png");
    EXPECT_EQ(again->getContentSize(), Size(10, 5));
    step();
    EXPECT_TRUE(a->isLoaded());
    EXPECT_EQ(a->pixelsWide(), 20);
    EXPECT_EQ(a->pixelsHigh(), 10);
    EXPECT_EQ(r->reads["a.png"], 2);
    EXPECT_EQ(r->loadedNames(), (std::vector<std::string>{"a.png", "b.png", "c.png", "d.png"}));

    // Frames nobody draws still trim; a zero budget keeps only what is shown.
    cache()->setIdleBudget(0);
    director()->step(1.0f / 60, false);
    EXPECT_EQ(r->loadedNames(), (std::vector<std::string>{"a.png", "d.png"}));
    EXPECT_EQ(cache()->idleBytes(), 0u);
}

TEST_F(TextureCacheTest, ASpriteOutOfTheSceneUsesNothingAndIsReadAgainWhenItReturns) {
    cache()->setIdleBudget(0);
    RefPtr<Sprite> kept = show("a.png");
    Sprite* left = show("b.png");
    left->removeFromParent();  // before any frame was drawn: never read
    step();
    EXPECT_EQ(r->loadedNames(), std::vector<std::string>{"a.png"});
    EXPECT_EQ(r->reads.count("b.png"), 0u);

    // Kept by its owner but out of the scene, the sprite lets go of its
    // pixels; back in the scene, they are read before the next frame shows it.
    kept->removeFromParent();
    step();
    EXPECT_TRUE(r->loadedNames().empty());
    EXPECT_EQ(kept->getTexture()->uses(), 0);
    scene->addChild(kept.get());
    EXPECT_EQ(kept->getTexture()->uses(), 1);
    step();
    EXPECT_EQ(r->loadedNames(), std::vector<std::string>{"a.png"});
    EXPECT_EQ(r->reads["a.png"], 2);

    // A sprite that changes picture in the scene moves its use.
    kept->setTexture(path("c.png"));
    step();
    EXPECT_EQ(r->loadedNames(), std::vector<std::string>{"c.png"});
    EXPECT_EQ(cache()->addImage(path("a.png"))->uses(), 0);
}
