/*
 * Carries one visitor through its visit: silhouette at the window, walk in, offer, and the way out
 * with or without a reward. The steps run from touches, door openings and timers, so what has
 * happened so far is kept in a few flags, and the pictures are found again by tag. The description
 * supplies the looks and the steps that differ, and those steps take part in the flags: settle has
 * to report the visitor ready, and walkOut has to call its callback for the exit to end. A refusal
 * goes through the crying popup to giveUp(), which leaves the reward flag unset.
 */
#include "yard/Visitor.h"

#include <cmath>

#include "boot/ModalLayer.h"
#include "data/Util.h"
#include "engine/Action.h"
#include "engine/Animation.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "platform/AppPlatform.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {

using T = YardTags;

// Gives 0 for a null sender or one that is not a node; the callers act only on the yes and no
// tags.
int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : 0;
}

// A null parent or child is skipped, so a picture that failed to load can be passed in unchecked.
void addAt(engine::Node* parent, engine::Node* child, engine::Vec2 at, int z, int tag = -1) {
    if (!parent || !child) return;
    child->setPosition(at);
    parent->addChild(child, z, tag);
}

// A left-aligned text in a 150-point box hanging from its top edge.
engine::Label* boxText(const std::string& s) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", 12, engine::Size(150, 0),
                                                  engine::TextHAlignment::Left);
    l->setColor(engine::Color3B::black());
    l->setAnchorPoint({0.5f, 1});
    return l;
}

engine::Label* text(const std::string& s, float size, engine::Color3B colour) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size);
    l->setColor(colour);
    return l;
}

engine::Node* panelOf(engine::Node& layer, int popupTag, int panelTag) {
    auto* popup = layer.getChildByTag(popupTag);
    return popup ? popup->getChildByTag(panelTag) : nullptr;
}

} // namespace

// ---- shared pieces of the popups

engine::Sprite* Visitor::node() const {
    auto* yard = yard_.yardNode();
    return yard ? yard->getChildByTag<engine::Sprite>(d_.nodeTag) : nullptr;
}

engine::Vec2 Visitor::origin() const {
    const engine::Size vs = ui::visibleSize();
    // With a visible area of 320 by 480 the panel stands at (170, 240), and this gives (85, 120).
    return {(vs.width / 2 + 10) / 2, (vs.height / 2) / 2};
}

engine::Node* Visitor::popup(int tag, int panelTag) {
    const engine::Size vs = ui::visibleSize();
    // Opening a popup replaces the one already under this tag, so a tag stands for one popup at a
    // time.
    yard_.layer().removeChildByTag(tag);
    auto* modal = ModalLayer::create();
    if (!modal) return nullptr;
    yard_.layer().addChild(modal, tag, tag);
    auto* panel = ui::sprite("popup002.png");
    if (!panel) return nullptr;
    panel->setPosition(vs.width / 2 + 10, vs.height / 2);
    modal->addChild(panel, 60, panelTag);
    return panel;
}

// Both buttons share one callback, which tells them apart by tag. An earlier menu is taken off
// first, and the back key acts as "no".
void Visitor::buttons(engine::Node* panel, engine::Vec2 at, std::function<void(engine::Ref*)> callback) {
    if (!panel) return;
    panel->removeChildByTag(T::kVisitorMenu);
    auto* yes = ui::button("buttonA_01.png", callback, T::kVisitorYes);
    auto* no = ui::button("buttonA_02.png", callback, T::kVisitorNo);
    if (!yes || !no) return;
    auto* menu = engine::Menu::create(yes, no);
    menu->alignItemsHorizontallyWithPadding(10);
    menu->setPosition(at);
    panel->addChild(menu, 61, T::kVisitorMenu);
    ui::backPresses(panel, no);
}

engine::Action* Visitor::loop(const std::string& name, const std::string& f1, const std::string& f2, float delay) {
    auto* cache = engine::Director::getInstance()->getAnimationCache();
    // A cached animation wins over the arguments: for a name already stored, f1, f2 and delay are
    // ignored. An empty name skips the cache and builds a new animation, which suits frames that
    // vary between calls.
    engine::Animation* animation = name.empty() ? nullptr : cache->getAnimation(name);
    if (!animation) {
        animation = engine::Animation::create();
        animation->addSpriteFrameWithName(f1);
        animation->addSpriteFrameWithName(f2);
        animation->setDelayPerUnit(delay);
        if (!name.empty()) cache->addAnimation(animation, name);
    }
    return engine::RepeatForever::create(engine::Animate::create(animation));
}

engine::Action* Visitor::walkLoop() const { return loop(d_.walkAnimation, d_.walk1, d_.walk2, 0.1f); }

// The offer removes the visitor's node after 1.2 s while its popup stays open, so the popup's text
// counts as well. A description without an offer text tag is judged by the node alone.
bool Visitor::inYard() const {
    if (node()) return true;
    auto* panel = panelOf(yard_.layer(), T::kModal, T::kVisitorPanel);
    return panel && d_.offerTextTag != -1 && panel->getChildByTag(d_.offerTextTag);
}

// ---- the window and the door

void Visitor::appearAtWindow() {
    auto* yard = yard_.yardNode();
    // The silhouette is placed relative to the door wing, so without a yard or a wing there is no
    // visitor and atDoor_ stays as it was.
    auto* wing = yard ? yard->getChildByTag(T::kDoorWing) : nullptr;
    auto* shadow = wing ? ui::sprite(d_.windowFrame) : nullptr;
    // Only a visitor whose silhouette shows waits: the door lets in what it shows.
    if (!shadow) return;
    atDoor_ = true;
    shadow->setScale(0.4f);
    shadow->setColor(engine::Color3B::black());
    shadow->setPosition(wing->getPositionX() + 52, wing->getPositionY() - 27);
    yard->removeChildByTag(d_.windowTag);
    yard->addChild(shadow, 2, d_.windowTag);  // behind the door
}

void Visitor::comeIn() {
    auto* yard = yard_.yardNode();
    // Only the visitor still behind the window comes in: a second opening
    // while it walks in finds nobody and writes nothing.
    auto* shadow = yard ? yard->getChildByTag(d_.windowTag) : nullptr;
    if (!shadow) return;
    // Leaving here keeps the silhouette in place, so a later opening can still let the visitor in.
    // A stamp shorter than 10 characters counts as no arrival.
    for (keys::StringKey key : d_.blockedBy) {
        const std::string last = keys::get(key);
        if (last.size() >= 10 && Util::secondsSince(last) < 10) return;  // another visitor has just come in
    }
    // Stamped before the walk starts, since the descriptions measure the time to the next visit
    // from this moment.
    keys::set(d_.arrivalKey, Util::nowText());
    keys::flush();
    // Copied before the silhouette is removed, because the walk starts from this point in a later
    // callback.
    const engine::Vec2 from{std::trunc(shadow->getPositionX()), std::trunc(shadow->getPositionY())};
    yard->removeChild(shadow);
    yard_.layer().scheduleOnce(
        [this, from](float) {
            auto* yard = yard_.yardNode();
            if (!yard) return;
            const engine::Size vs = ui::visibleSize();
            const float w = vs.width, h = vs.height, dy = yard_.geometry().dy;
            yard->removeChildByTag(d_.nodeTag);
            const engine::Vec2 spot(w / 2 + d_.waitOffset.x, h / 2 + d_.waitOffset.y + dy);
            if (auto* cat = ui::sprite(d_.walk1)) {
                cat->setPosition(from);
                cat->setScale(0.4f);
                if (d_.walksInFlipped) cat->setFlippedX(true);
                yard->addChild(cat, 5, d_.nodeTag);
                cat->runAction(walkLoop());
                cat->runAction(engine::MoveTo::create(1.0f, spot));
                cat->runAction(engine::ScaleTo::create(0.8f, d_.waitScale));
            }
            // Called as the walk begins, not when it ends, and also when the picture is missing.
            // settle therefore has to wait out the one-second walk itself before it replaces the
            // sprite.
            d_.settle(*this, spot);
        },
        0, d_.name + "ComeIn");
}

void Visitor::leaveThroughDoor() {
    if (walkingOut_) return;  // the door opened twice: one exit only
    auto* yard = yard_.yardNode();
    if (!yard) return;
    walkingOut_ = true;
    // Ends the exit. Until it has run, walkingOut_ turns further door openings away, so walkOut
    // must call it in the end.
    auto finish = [this] {
        walkingOut_ = false;
        leavingAtDoor_ = false;
        if (rewardDue_) showReward();
    };
    auto* cat = yard->getChildByTag<engine::Sprite>(d_.nodeTag);
    auto* door = yard->getChildByTag(T::kSlidingDoor);
    // With no visitor or no door there is nothing to animate, but the exit still has to finish so
    // that a reward that is due gets shown.
    if (!cat || !door) {
        if (cat) yard->removeChild(cat);
        finish();
        return;
    }
    d_.walkOut(*this, cat, door, finish);
}

// ---- the offer

void Visitor::showOffer() {
    // Only a visitor waiting in the yard offers, and only once per visit.
    if (!readyForOffer_) return;
    auto* yard = yard_.yardNode();
    auto* cat = node();
    if (!cat) return;
    // Cleared once the visitor has been found, so a second touch during the walk opens no second
    // offer. settle sets it again on the next visit.
    readyForOffer_ = false;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height, dy = yard_.geometry().dy;
    ui::playSound("tvneko.mp3");
    auto* panel = popup(T::kModal, T::kVisitorPanel);
    if (d_.signTag != -1) yard->removeChildByTag(d_.signTag);

    // The waiting loop has to stop first, or it would go on changing frames underneath the walk.
    cat->stopAllActions();
    cat->setSpriteFrame(d_.walk1);
    cat->setScale(d_.offerScale);
    if (d_.offerFlipped) cat->setFlippedX(true);
    cat->runAction(walkLoop());
    cat->runAction(engine::MoveTo::create(1.0f, {w / 2 - 20, h / 2 + 2 * dy}));
    cat->runAction(engine::ScaleTo::create(1.0f, 0.8f));
    // The walk takes 1.0 s, and the sprite goes 0.2 s after it.
    cat->runAction(engine::Sequence::create(engine::DelayTime::create(1.2f), engine::RemoveSelf::create()));
    if (!panel) return;

    if (d_.panelAfterWalk) {
        panel->setVisible(false);
        panel->runAction(engine::Sequence::create(engine::DelayTime::create(0.6f), engine::Show::create()));
    }
    const engine::Vec2 o = origin();
    const float H = panel->getContentSize().height;
    const std::string pictureName = d_.offerPicture(yard_.geometry().tvModel);
    const float drop = d_.pictureDrop;
    // Holds a reference to the panel, so the delayed callbacks can use it even if the popup has
    // been closed by then.
    engine::RefPtr<engine::Node> keep(panel);
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.1f), engine::CallFunc::create([keep, o, H, pictureName, drop, dy] {
            auto* picture = ui::sprite(pictureName);
            if (!picture) return;
            picture->setAnchorPoint({0.5f, 1});
            // Starts 80 below its final place at z −1, hidden behind the panel until it rises.
            addAt(keep.get(), picture, {o.x, o.y + H / 2 - drop - 80 + dy / 2}, -1, T::kVisitorPicture);
            // It rises from behind the panel's top edge, then comes in front.
            engine::RefPtr<engine::Node> pic(picture);
            picture->runAction(engine::Sequence::create(
                engine::MoveBy::create(0.5f, {0, 80}), engine::DelayTime::create(0.5f),
                engine::CallFunc::create([pic] {
                    if (auto* parent = pic->getParent()) parent->reorderChild(pic.get(), 1);
                })));
        })));
    addAt(panel, boxText(d_.offerText), {o.x + d_.offerTextOffset.x, o.y + d_.offerTextOffset.y + dy / 2}, 1,
          d_.offerTextTag);
    addAt(panel, text(d_.offerQuestion, 12, engine::Color3B(255, 0, 0)), {o.x, o.y - 90 + dy / 2}, 1,
          d_.offerQuestionTag);
    // The buttons come at 1.6 s, just when the picture has finished rising: 1.1 s of waiting plus
    // 0.5 s of movement.
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.6f), engine::CallFunc::create([this, keep, o, dy] {
            buttons(keep.get(), {o.x, o.y - 115 + dy / 2}, [this](engine::Ref* s) { answerOffer(s); });
        })));
}

void Visitor::answerOffer(engine::Ref* sender) {
    const int tag = tagOf(sender);
    if (tag == T::kVisitorYes) {
        d_.accept(*this);
    } else if (tag == T::kVisitorNo) {
        // While the crying popup is up, another "no" must not open it again or restart its timer.
        if (yard_.layer().getChildByTag(T::kCryingPopup)) return;
        if (auto* panel = panelOf(yard_.layer(), T::kModal, T::kVisitorPanel))
            if (auto* picture = panel->getChildByTag(T::kVisitorPicture)) picture->setVisible(false);
        crying();
        // Without an answer the visitor leaves after 5 s. closeCrying() cancels this timer by its
        // name, so the two names must match.
        yard_.layer().scheduleOnce([this](float) { giveUp(); }, 5.0f, d_.name + "CryingBye2");
    }
}

void Visitor::crying() {
    auto* panel = popup(T::kCryingPopup, T::kCryingPanel);
    if (!panel) return;
    const float dy = yard_.geometry().dy;
    const engine::Vec2 o = origin();
    const float H = panel->getContentSize().height;
    if (auto* picture = ui::sprite(d_.cryingPicture(yard_.geometry().tvModel))) {
        picture->setAnchorPoint({0.5f, 1});
        addAt(panel, picture, {o.x, o.y + H / 2 - 6 + dy / 2}, -1, T::kVisitorPicture);
        // Sinks over 4.8 s, just short of the 5 s after which the visitor gives up.
        picture->runAction(engine::MoveBy::create(4.8f, {0, -80}));
    }
    addAt(panel, boxText(d_.cryingText), {o.x + d_.cryingTextOffset.x, o.y + d_.cryingTextOffset.y + dy / 2}, 1);
    engine::RefPtr<engine::Node> keep(panel);
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.0f), engine::CallFunc::create([this, keep, o, dy] {
            buttons(keep.get(), {o.x, o.y - 115 + dy / 2}, [this](engine::Ref* s) { closeCrying(s); });
        })));
}

void Visitor::closeCrying(engine::Ref* sender) {
    const int tag = tagOf(sender);
    ui::playSound("button.mp3");
    // Any press of these buttons ends the countdown. "Yes" starts a short one under the same name,
    // so giveUp() removes the popup after this callback has returned; "no" goes back to the offer
    // that was kept underneath.
    yard_.layer().unschedule(d_.name + "CryingBye2");
    if (tag == T::kVisitorYes) {
        yard_.layer().scheduleOnce([this](float) { giveUp(); }, 0.1f, d_.name + "CryingBye2");
    } else if (tag == T::kVisitorNo) {
        yard_.layer().removeChildByTag(T::kCryingPopup);
        if (auto* panel = panelOf(yard_.layer(), T::kModal, T::kVisitorPanel))
            if (auto* picture = panel->getChildByTag(T::kVisitorPicture)) picture->setVisible(true);
    }
}

void Visitor::giveUp() {
    yard_.layer().removeChildByTag(T::kModal);
    yard_.layer().removeChildByTag(T::kCryingPopup);
    auto* yard = yard_.yardNode();
    if (!yard) return;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height, dy = yard_.geometry().dy;
    yard->removeChildByTag(d_.nodeTag);
    if (d_.signTag != -1) yard->removeChildByTag(d_.signTag);
    auto* cat = ui::sprite(d_.walk1);
    // Without a picture there is no walk to wait for, so the visitor counts as waiting at the door
    // at once and can still be let out.
    if (!cat) {
        leavingAtDoor_ = true;
        return;
    }
    cat->setPosition(w / 2 + 10, h / 2 + 2 * dy);
    cat->setScale(0.8f);
    yard->addChild(cat, d_.leaveZ, d_.nodeTag);
    cat->runAction(walkLoop());
    cat->runAction(engine::ScaleTo::create(1.5f, d_.leaveScale));
    engine::RefPtr<engine::Sprite> keep(cat);
    const std::string frame = d_.leaveFrame;
    cat->runAction(engine::Sequence::create(
        engine::MoveTo::create(1.5f, {w / 2 + d_.leaveOffset.x, h / 2 + d_.leaveOffset.y + dy}),
        engine::CallFunc::create([this, keep, frame] {
            // Stops the walk loop before the standing picture is set, as the loop would overwrite
            // it. The flag is raised only here, so the door cannot send the visitor out while it
            // is still walking.
            keep->stopAllActions();
            keep->setSpriteFrame(frame);
            leavingAtDoor_ = true;
        })));
}

void Visitor::showReward() {
    // Cleared before the reward runs, so one accepted offer is not paid twice.
    rewardDue_ = false;
    d_.reward(*this);
}

void Visitor::update() {
    if (waitingForHost_ && AppPlatform::isVideoWatched()) stopWaitingForHost();
}

void Visitor::stopWaitingForHost() {
    // Both the end of the video and the timeout lead here; whichever comes second finds the flag
    // down and does not start the music again.
    if (!waitingForHost_) return;
    waitingForHost_ = false;
    if (keys::get(keys::isSound)) engine::AudioEngine::get().playBackgroundMusic("BGM.mp3", true);
}
