#pragma once
// A yard for the HUD, menu, shop and departure rules: the frames they are
// laid out with (sizes as in the real atlases), the real catalogue files
// imported, and helpers to open the yard, press buttons and read labels.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameFixture.h"
#include "data/Keys.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "yard/GameLayer.h"

class MenuFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        addCommonFrames();
        std::map<std::string, std::pair<int, int>> f{
            {"manzokudo.png", {84, 44}},    {"ptpanel.png", {128, 62}},    {"ptbutton.png", {30, 30}},
            {"koban01.png", {22, 16}},      {"koban02.png", {22, 16}},     {"menubg.png", {320, 56}},
            {"popup001.png", {104, 112}},   {"popup004.png", {220, 240}},  {"popup005.png", {200, 220}},
            {"buttonA_01.png", {72, 34}},   {"buttonA_02.png", {72, 34}},  {"buttonA_05.png", {96, 36}},
            {"closebutton.png", {32, 32}},  {"sankaku01.png", {30, 36}},   {"rock.png", {30, 34}},
            {"gm_01.png", {260, 380}},      {"gm_02.png", {200, 50}},      {"gm_03.png", {200, 50}},
            {"result01_1.png", {176, 32}},  {"result02_1.png", {176, 32}}, {"result01_2.png", {110, 46}},
            {"result02_2.png", {110, 46}},  {"matatabi01.png", {54, 54}},  {"matatabi02.png", {54, 54}},
            {"matatabi03.png", {54, 54}},   {"gauge.png", {10, 40}},
        };
        for (int k = 1; k <= 7; ++k) f[name("menubutton%03d.png", k)] = {64, 60};
        for (int k = 1; k <= 3; ++k) {
            f[name("buttonD_%02d.png", k)] = {190, 56};
            f[name("buttonC_03_%02d.png", k)] = {190, 56};
        }
        for (int k = 1; k <= 15; ++k) f[name("tittlebar%03d.png", k)] = {230, 42};
        for (int k = 1; k <= 8; ++k) f[name("itemB_%02d.png", k)] = {56, 38};
        for (int k = 1; k <= 36; ++k) f[name("itemC_%02d.png", k)] = {40, 36};
        addFrames(f);
        Util::resetKindAndItemTables();
        importCatalogue();
        keys::set(keys::step_no, 41);  // the tutorial is over unless a test says otherwise
        keys::flush();
    }

    static std::string name(const char* format, int n) {
        char buf[48];
        std::snprintf(buf, sizeof buf, format, n);
        return buf;
    }

    // The 14 frames of each cat kind.
    void addCatFrames(const std::vector<int>& kinds) {
        std::map<std::string, std::pair<int, int>> f;
        for (int k : kinds)
            for (int i = 1; i <= 14; ++i) f[name("cat%03d_", k) + name("%02d.png", i)] = {64, 64};
        addFrames(f);
    }

    static std::string sourceResources() {
        return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "resources").lexically_normal().string();
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void importCatalogue() {
        for (const auto& info : catalogue::all())
            ASSERT_GT(Util::importCatalogueText(info.id, readFile(sourceResources() + "/" + info.fileName)), 0)
                << info.fileName;
    }

    GameLayer* openYard() {
        auto* scene = engine::Scene::create();
        yard_ = GameLayer::create();
        scene->addChild(yard_);
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
        return yard_;
    }

    // The button with itemTag inside the menu menuTag of parent.
    static engine::MenuItem* button(engine::Node* parent, int menuTag, int itemTag) {
        if (!parent) return nullptr;
        for (const auto& child : parent->getChildren()) {
            if (child->getTag() != menuTag) continue;
            if (auto* item = dynamic_cast<engine::MenuItem*>(child->getChildByTag(itemTag))) return item;
        }
        return nullptr;
    }
    // A button of the shop choice popup (2060 … 2062; the close button
    // shares 2060 in a menu of its own).
    engine::MenuItem* shopChoice(int itemTag) {
        auto* popup = yard_ ? yard_->getChildByTag(GameLayer::kModal) : nullptr;
        if (!popup) return nullptr;
        for (const auto& child : popup->getChildren())
            if (child->getTag() == 2050 && child->getChildren().size() == 3)
                return dynamic_cast<engine::MenuItem*>(child->getChildByTag(itemTag));
        return nullptr;
    }
    // Presses it (as a tap on it would) and runs one frame.
    void press(engine::MenuItem* item) {
        ASSERT_NE(item, nullptr);
        item->activate();
        stepFrames(1);
    }
    void pressMenu(int itemTag) { press(button(yard_, GameLayer::kMenuBar, itemTag)); }

    static std::string text(engine::Node* parent, int tag) {
        auto* l = parent ? dynamic_cast<engine::Label*>(parent->getChildByTag(tag)) : nullptr;
        return l ? l->getString() : std::string("<none>");
    }
    static int countTag(engine::Node* parent, int tag) {
        int n = 0;
        for (const auto& child : parent->getChildren()) n += child->getTag() == tag ? 1 : 0;
        return n;
    }
    void seconds(double s) { stepFrames(static_cast<int>(s * 60 + 0.5)); }
    // Runs frames until cond holds, for replies that come over loopback:
    // each frame gives the client a moment of real time. False after ~10 s.
    bool framesUntil(const std::function<bool()>& cond) {
        for (int i = 0; i < 5000; ++i) {
            if (cond()) return true;
            stepFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return cond();
    }

    GameLayer* yard_ = nullptr;
};
