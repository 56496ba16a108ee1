/*
 * Shows the waiting panel and runs its dots on a one-second timer that showPopup() starts and
 * tick() serves. Owners need not keep a pointer, since closeIn() finds the popup by its tag.
 */
#include "boot/LoadingLayer.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

bool LoadingLayer::init() {
    setColor(engine::Color3B(0, 0, 0));
    setOpacity(0);
    setContentSize(ui::visibleSize());
    ui::swallowTouches(this);
    ui::backIgnored(this);  // it closes with the reply it waits for
    return true;
}

void LoadingLayer::showPopup() {
    engine::Size s = ui::visibleSize();
    const float w = s.width, h = s.height;
    if (auto* frame = ui::sprite("popup002.png")) {
        frame->setPosition(w / 2, h / 2 + 20);
        addChild(frame, 50, 700);
    }
    auto* text = engine::Label::createWithSystemFont("加载中…", "Helvetica", 16);
    text->setColor(engine::Color3B(0, 0, 0));
    text->setPosition(w / 2, h / 2 + 40);
    addChild(text, 51, 750);
    // The tags 1 to 3 are how tick() finds the dots again; they sit at w/2 - 35, w/2 and w/2 + 35.
    for (int i = 1; i <= 3; ++i) {
        if (auto* dot = ui::sprite("load.png")) {
            dot->setPosition(w / 2 + 35 * (i - 2), h / 2);
            dot->setVisible(i == 1);
            addChild(dot, 50, i);
        }
    }
    step_ = 0;
    schedule([this](float) { tick(); }, 1.0f, "loading-dots");
}

// Dot 1 is never touched and stays lit, so the lit count runs 1, 2, 3, 1 as step_ goes 0, 1, 2, 0.
void LoadingLayer::tick() {
    auto* dot2 = getChildByTag(2);
    auto* dot3 = getChildByTag(3);
    if (step_ == 0) {
        if (dot2) dot2->setVisible(true);
        if (dot3) dot3->setVisible(false);
        ++step_;
    } else if (step_ == 1) {
        if (dot2) dot2->setVisible(true);
        if (dot3) dot3->setVisible(true);
        ++step_;
    } else {
        if (dot2) dot2->setVisible(false);
        if (dot3) dot3->setVisible(false);
        step_ = 0;
    }
}

void LoadingLayer::closePopup() { removeFromParent(); }

void LoadingLayer::closeIn(engine::Node* parent) {
    if (!parent) return;
    // The cast leaves alone a child of another type that carries the same tag.
    if (auto* loading = dynamic_cast<LoadingLayer*>(parent->getChildByTag(kTag))) loading->closePopup();
}
