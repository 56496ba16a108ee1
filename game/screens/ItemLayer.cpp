#include "ItemLayer.h"

#include <cstdio>
#include <cstdlib>

#include "Keys.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

ItemLayer* ItemLayer::create() {
    auto* layer = new ItemLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ItemLayer::init() {
    if (!initShop(Util::getAllItemAbout())) return false;
    setExtensionType();
    view(1);
    if (!keys::get(keys::isFirstItem)) {
        // Run by the shop, so closing it within the second gives nothing.
        runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([] {
                                               Util::regItemPosiData(1, 0, 0);
                                               keys::set(keys::isNewItem, true);
                                               keys::flush();
                                           })));
    }
    return true;
}

void ItemLayer::setExtensionType() {
    for (const auto& r : Util::getAllFacilityAbout())
        if (r.size() > 6 && std::atoi(r[0].c_str()) == 5 && std::atoi(r[6].c_str()) != 0) extensionType_ = 2;
}

std::string ItemLayer::pictureName(int i) const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "itemC_%02d.png", i);
    return buf;
}

float ItemLayer::pictureScale(float w, float h, int i) {
    if (w > h) {
        if (w >= 130) return 0.5f;
        if (w >= 100) return (i == 18 || i == 19 || i == 20) ? 0.8f : 0.7f;
        if (w >= 80) return i == 21 ? 0.6f : 0.8f;
        if (w >= 60) return 0.9f;
        return 1;
    }
    if (h > 150) return 0.4f;
    if (h > 120) return 0.5f;
    if (h >= 100) return 0.6f;
    if (h >= 80) return 0.7f;
    if (h >= 70) return 0.8f;
    if (h >= 60) return 0.9f;
    return 1;
}

void ItemLayer::scalePicture(engine::Sprite* picture, int i) const {
    const engine::Size s = picture->getContentSize();
    picture->setScale(pictureScale(s.width, s.height, i));
}

std::pair<std::string, bool> ItemLayer::tileName(const std::string& name) {
    if (Util::strlen_utf8(name) < 12) return {name, false};
    const auto parts = Util::split(name, '(');
    // Without a "(" there is no second part: one line.
    if (parts.size() < 2) return {name, false};
    return {parts[0] + "\n(" + parts[1], true};
}

void ItemLayer::addTileName(int i, float cx, float cy) {
    const auto [text, twoLines] = tileName(name(i));
    auto* n = engine::Label::createWithSystemFont(text, "Helvetica", 10, engine::Size(0, 0),
                                                  engine::TextHAlignment::Center);
    n->setColor(engine::Color3B::black());
    n->setPosition(cx, twoLines ? cy - 20 : cy - 24);
    addChild(n, 31, i + kName);
}

int ItemLayer::lockedCode(int i) const {
    const Util::Row* r = row(i);
    if (!r || extensionType_ == 2) return 0;
    return r->size() > 10 && std::atoi((*r)[10].c_str()) != 0 ? 6 : 0;
}

int ItemLayer::record(int i) { return Util::regItemPosiData(i, 0, 0); }
void ItemLayer::unrecord(int no) { Util::deleItemPosiData(no); }
void ItemLayer::raiseFlag() { keys::set(keys::isNewItem, true); }

void ItemLayer::removeTileExtras(int i) { removeChildByTag(i + kLock); }
