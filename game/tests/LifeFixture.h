#pragma once
// A yard for the life rules: a small catalogue of cat kinds, foods and items
// written for the cases at hand (so each kind's liking is known), the frames
// of bowls, items, bubbles and the status popup, and a fixed source for the
// rules' random draws.
#include <deque>
#include <sstream>

#include "CatsFixture.h"
#include "yard/Food.h"
#include "yard/Item.h"

class LifeFixture : public CatsFixture {
protected:
    void SetUp() override {
        CatsFixture::SetUp();
        std::map<std::string, std::pair<int, int>> f{
            {"popup003.png", {200, 220}}, {"gauge05.png", {100, 12}}, {"foodicon00.png", {24, 24}},
        };
        for (int i = 1; i <= 12; ++i) {
            f[name("itemB_%02d.png", i)] = {40, 30};
            f[name("itemB_%02d_2.png", i)] = {40, 30};
            f[name("foodicon%02d.png", i)] = {24, 24};
        }
        for (int i = 1; i <= 7; ++i) f[name("manzoku%02d.png", i)] = {40, 36};
        for (int i = 1; i <= 40; ++i)
            for (const char* suffix : {"", "_2", "_3"}) f[name("itemC_%02d", i) + suffix + ".png"] = {40, 36};
        // Large furniture.
        f["itemC_34.png"] = {90, 150};
        f["itemC_35.png"] = {110, 180};
        f["itemC_36.png"] = {120, 90};
        addFrames(f);
        addCatFrames({1, 2, 3, 4});
        importKinds();
        importFoods();
        importItems();
        YardContext::setDrawSource([this](double n) {
            if (draws_.empty()) return 0;
            const int v = draws_.front();
            draws_.pop_front();
            return v < n ? v : 0;
        });
    }
    void TearDown() override {
        YardContext::setDrawSource(nullptr);
        CatsFixture::TearDown();
    }

    static std::string name(const char* fmt, int n) {
        char buf[40];
        std::snprintf(buf, sizeof buf, fmt, n);
        return buf;
    }
    static std::string csv(const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r";
        return text;
    }
    // Kinds: 1 eats anything, short interval, likes strokes and play;
    // 2 eats only 3 and 12, every 2 hours, neutral, favourite list "5 9";
    // 3 dislikes strokes and play, favourites "5 9 11"; 4 eats anything every
    // 2 hours, likes play.
    static void importKinds() {
        const std::string text = csv({
            "cNo,code,name,rare,lifeSpan,satisfaction,silver_money,gold_money,eatable_time,charm_probability,"
            "stroke_like,eatable,only_items,play_like,matatabi,weather,zukan_comment",
            "1,cat001,one,2,5,100,100,0,0,10,1,,,1,3,,a",
            "2,cat002,two,3,5,100,100,0,2,10,0,3 12,5 9,0,3,,b",
            "3,cat003,three,1,5,100,100,0,0,10,-1,,5 9 11,-1,3,,c",
            "4,cat004,four,1,5,100,100,0,2,10,1,,,1,3,,d",
        });
        ASSERT_GT(Util::importCatalogueText(catalogue::Catalogue::CatKinds, text), 0);
    }
    // Foods 1 … 12, satisfaction 25 for food 1, 5 for the others.
    static void importFoods() {
        std::vector<std::string> lines{"no,code,name,satisfaction,priceA,priceB,about"};
        for (int i = 1; i <= 12; ++i)
            lines.push_back(std::to_string(i) + ",itemB,food" + std::to_string(i) + "," + (i == 1 ? "25" : "5") + ",10,0,x");
        ASSERT_GT(Util::importCatalogueText(catalogue::Catalogue::Food, csv(lines)), 0);
    }
    // Items 1 … 40; item t has action type actionOf(t) and satisfaction 20.
    static int actionOf(int t) {
        switch (t) {
        case 1: return 1;  case 2: return 0;  case 3: return 4;  case 5: return 1;
        case 7: return 3;  case 8: return 5;  case 9: return 3;  case 18: return 6;
        case 22: return 7; case 24: return 9; case 26: return 10; case 31: return 12;
        case 34: return 13; case 35: return 13; case 36: return 13; case 10: return 14;
        case 11: return 8;
        default: return 2;
        }
    }
    static void importItems() {
        std::vector<std::string> lines{"no,code,name,satisfaction,priceA,priceB,item_type,size,toughness,action_type,isExpand,about"};
        for (int t = 1; t <= 40; ++t)
            lines.push_back(std::to_string(t) + ",itemC,item" + std::to_string(t) + ",20,100,0,1,40x36,100," +
                            std::to_string(actionOf(t)) + ",0,x");
        ASSERT_GT(Util::importCatalogueText(catalogue::Catalogue::Item, csv(lines)), 0);
    }

    // A yard whose cats stay where the test puts them (no wander, no random
    // rest or sleep).
    GameLayer* openQuietYard(const std::vector<int>& kinds) {
        addCatRecords(kinds);
        openYard();
        yard_->unschedule("catUpdate");
        return yard_;
    }
    Food* bowl(int slot) { return yard_->objects().bowlAt(slot); }
    Item* item(int k) { return yard_->objects().itemAt(k); }
    // A bowl of the type placed at p, ready for cats (as after a touch).
    Food* placeBowl(int type, engine::Vec2 p) {
        Util::addBowl(type, 0, 0);
        keys::set(keys::isNewFood, true);
        stepFrames(1);
        Food* b = nullptr;
        for (int k = 0; k < yard_->context().geometry().foodSlotCount; ++k)
            if (Food* x = bowl(k); x && x->type == type && !x->ready) b = x;
        if (!b) return nullptr;
        b->setPosition(p);
        b->ready = true;
        return b;
    }
    Item* placeItem(int type, engine::Vec2 p) {
        Util::addPlacedItem(type, 0, 0);
        keys::set(keys::isFirstItem, true);
        keys::set(keys::isNewItem, true);
        stepFrames(1);
        Item* it = item(yard_->objects().itemCount() - 1);
        if (it) it->setPosition(p);
        return it;
    }
    engine::Node* bubble(int tag) { return yardNode()->getChildByTag(GameLayer::kBubbleBase + tag); }
    std::string bubblePicture(int tag) {
        auto* b = dynamic_cast<engine::Sprite*>(bubble(tag));
        return b ? b->getPictureName() : "";
    }
    Util::Row catRecord(int tag) { return Util::catRecords(true)[static_cast<std::size_t>(tag - 1)]; }

    std::deque<int> draws_;
};
