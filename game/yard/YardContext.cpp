/*
 * Gives the yard's parts fresh lookups by tag, points clamped to the floor, random draws, delayed
 * steps and the error popup. Nodes are searched for on each call instead of being kept, so a
 * missing yard node makes cat() return nullptr. The draw source is shared by every YardContext.
 */
#include "yard/YardContext.h"

#include "boot/ErrorLayer.h"
#include "data/Util.h"
#include "engine/Action.h"
#include "engine/Sprite.h"
#include "yard/Cat.h"

engine::Vec2 YardGeometry::onFloor(engine::Vec2 p) const {
    if (p.y < lowestY) p.y = lowestY;
    if (p.y > highestY) p.y = highestY;
    if (p.x < leftmostX) p.x = leftmostX;
    if (p.x > rightmostX) p.x = rightmostX;
    return p;
}

namespace {
std::function<int(double)>& drawSource() {
    static std::function<int(double)> source;
    return source;
}
} // namespace

int YardContext::draw(double n) {
    // An empty function counts as no source, so setting one brings back Util::randomBelow.
    if (drawSource()) return drawSource()(n);
    return Util::randomBelow(n);
}

void YardContext::setDrawSource(std::function<int(double)> source) { drawSource() = std::move(source); }

engine::Sprite* YardContext::yardNode() const { return layer_.getChildByTag<engine::Sprite>(YardTags::kYardNode); }

Cat* YardContext::cat(int tag) const {
    auto* yard = yardNode();
    return yard ? yard->getChildByTag<Cat>(tag) : nullptr;
}

engine::Rect YardContext::hitRect(const engine::Node* node) const {
    // A node without a parent gets an empty rectangle. Otherwise a 20 by 10 node at world (100,
    // 50) gives origin (90, 45).
    if (!node || !node->getParent()) return {};
    const engine::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
    const engine::Size s = node->getContentSize();
    return {at.x - s.width / 2, at.y - s.height / 2, s.width, s.height};
}

void YardContext::later(float seconds, std::function<void()> fn) const {
    layer_.runAction(
        engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(fn))));
}

void YardContext::showError(int code) const {
    ErrorLayer::show(&layer_, code, 0, ErrorLayer::kReplyZ, YardTags::kError);
}
