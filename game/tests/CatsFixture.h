#pragma once
// A yard with cats for the cat rules: the frames the cats, the door, the
// catnip object, the catnip shop and the arrival card are laid out with, the
// real catalogue files imported, and helpers to open the yard with given
// cats and to drive touches frame by frame.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/GameClock.h"
#include "engine/Sprite.h"
#include "yard/Cat.h"
#include "yard/GameLayer.h"

class CatsFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        addCommonFrames();
        std::map<std::string, std::pair<int, int>> f{
            {"popup001.png", {104, 112}},  {"popup004.png", {220, 240}},   {"popup005.png", {200, 220}},
            {"matatabi01.png", {54, 54}},  {"matatabi02.png", {54, 54}},   {"matatabi03.png", {54, 54}},
            {"gauge.png", {10, 40}},       {"closebutton.png", {32, 32}},  {"tittlebar002.png", {230, 42}},
            {"buttonA_01.png", {72, 34}},  {"buttonA_02.png", {72, 34}},   {"buttonA_05.png", {96, 36}},
            {"rock.png", {30, 34}},        {"koban01.png", {22, 16}},      {"koban02.png", {22, 16}},
            {"list05.png", {12, 12}},      {"list06.png", {12, 12}},       {"raiten01_1.png", {176, 32}},
            {"genteimark_01.png", {48, 48}}, {"genteimark_02.png", {48, 48}},
        };
        for (int i = 1; i <= 4; ++i) {
            f["itemA_0" + std::to_string(i) + ".png"] = {44, 44};
            f["gauge0" + std::to_string(i) + ".png"] = {16, 46};
            f["raiten01_" + std::to_string(i + 1) + ".png"] = {48, 48};
        }
        addFrames(f);
        Util::resetKindAndItemTables();
    }

    // Frames of cat kinds (14 each, 64 points square as the real atlas).
    void addCatFrames(const std::vector<int>& kinds) {
        std::map<std::string, std::pair<int, int>> f;
        for (int k : kinds)
            for (int i = 1; i <= 14; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "cat%03d_%02d.png", k, i);
                f[name] = {64, 64};
            }
        addFrames(f);
    }
    void addAllCatFrames() {
        std::vector<int> kinds;
        for (int k = 1; k <= 60; ++k) kinds.push_back(k);
        for (int k = 501; k <= 503; ++k) kinds.push_back(k);
        addCatFrames(kinds);
    }

    static std::string sourceResources() {
        return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "resources").lexically_normal().string();
    }
    // The real cat kinds and catnip catalogue.
    void importCatalogue() {
        for (auto which : {catalogue::Catalogue::CatKinds, catalogue::Catalogue::Catnip}) {
            std::ifstream in(sourceResources() + "/" + catalogue::info(which).fileName, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            ASSERT_GT(Util::importCatalogueText(which, text.str()), 0) << catalogue::info(which).fileName;
        }
    }
    // Sets catnip `no` out with the given charge (what a purchase does).
    static void useCatnip(int no, int charge) {
        for (const auto& row : Util::catalogueCatnips()) {
            const int n = std::atoi(row[0].c_str());
            Util::updateCatnip(n, n == no ? charge : std::atoi(row[7].c_str()), n == no);
        }
    }
    // Alive cats of the given kinds, arrived an hour ago.
    static void addCatRecords(const std::vector<int>& kinds) {
        auto& clock = engine::GameClock::instance();
        clock.advance(-3600);
        const std::string at = Util::nowText();
        clock.advance(3600);
        for (int k : kinds) Util::insertCatRecord(at, k, 0, 1, 0);
    }

    GameLayer* openYard() {
        auto* scene = engine::Scene::create();
        yard_ = GameLayer::create();
        scene->addChild(yard_);
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return yard_;
    }
    engine::Node* yardNode() { return yard_->getChildByTag(GameLayer::kYardNode); }
    Cat* cat(int tag) { return yard_->catByTag(tag); }
    // Puts cat `tag` awake and free at a point (yard space = world space
    // while the yard is not panned).
    void freeCatAt(int tag, engine::Vec2 at) {
        Cat* c = cat(tag);
        ASSERT_NE(c, nullptr) << tag;
        if (c->asleep) yard_->life().statusChange(tag, 1);
        c->setPosition(at);
        yard_->life().scaleAdjust(tag);
    }

    void press(engine::Vec2 p) { engine::Director::getInstance()->injectTouchBegan(1, p); stepFrames(1); }
    void move(engine::Vec2 p) { engine::Director::getInstance()->injectTouchMoved(1, p); stepFrames(1); }
    void release(engine::Vec2 p) { engine::Director::getInstance()->injectTouchEnded(1, p); stepFrames(1); }
    void seconds(double s) { stepFrames(static_cast<int>(s * 60 + 0.5)); }

    GameLayer* yard_ = nullptr;
};
