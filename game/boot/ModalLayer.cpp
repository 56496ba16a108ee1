/*
 * Lays a transparent layer over the visible area and makes it swallow touches.
 */
#include "boot/ModalLayer.h"

#include "engine/Director.h"
#include "ui/Ui.h"

bool ModalLayer::init() {
    auto* director = engine::Director::getInstance();
    engine::Size size = director->getVisibleSize();
    engine::Vec2 origin = director->getVisibleOrigin();
    setColor(engine::Color3B(0, 0, 0));
    setOpacity(0);
    setContentSize(size);
    // The position below means the layer's centre, so half the size is added to the origin.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setPosition(origin.x + size.width / 2, origin.y + size.height / 2);
    setLocalZOrder(999);
    ui::swallowTouches(this);
    return true;
}
