// The sales cat: the café's advertising cat. At most every 48 hours it comes
// to the window; let in, it stands with its sign and asks for the yard to be
// shared. A completed share earns one or two gold when it leaves; refusing
// makes it cry and leave with nothing.
#include <cmath>
#include <string>

#include "AppPlatform.h"
#include "GameLayer.h"
#include "Keys.h"
#include "Ui.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

namespace {

// Runs one visit of the cat as a chain of timed steps. salesCatComePermission and
// salesCatComeWindow announce it, salesCatComeIn walks it to its spot, and a tap there lets
// popSalesView swap the standing cat for a popup with the request. Agreeing leads through
// pushSalesView and pushSalesTwitter to saveScreenShot; refusing opens the crying popup, whose
// timer or buttons lead to salesCatCryingBye2 and the door. salesCatGoodBye ends the visit and
// calls endSalesView only if shareSucceeded is set. The flags salesCatStanding_, salesCapturing_
// and salesCatWalkingOut_ keep a step from running twice.
constexpr const char* kWalk1 = "eigyou_02_1.png";
constexpr const char* kWalk2 = "eigyou_02_2.png";
constexpr const char* kStand1 = "eigyou_01_1.png";
constexpr const char* kStand2 = "eigyou_01_2.png";
constexpr const char* kCaptureFile = "lanternken.png";
// Read from the app's resources and copied to the writable path before it is shared in place of
// the capture.
constexpr const char* kFallbackPicture = "SNS.png";

engine::Label* text(const std::string& s, float size, engine::Color3B colour) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size);
    l->setColor(colour);
    return l;
}

// The width is fixed at 150 and the height left open, so long text wraps; the top anchor makes
// extra lines grow downwards from the given point.
engine::Label* boxText(const std::string& s) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", 12, engine::Size(150, 0),
                                                  engine::TextHAlignment::Left);
    l->setColor(engine::Color3B::black());
    l->setAnchorPoint({0.5f, 1});
    return l;
}

// Accepts a null child, so the result of a sprite or button factory can be passed on unchecked.
void addAt(engine::Node* parent, engine::Node* child, engine::Vec2 at, int z, int tag = -1) {
    if (!parent || !child) return;
    child->setPosition(at);
    parent->addChild(child, z, tag);
}

int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : 0;
}

// Null when the popup is not up, which the button handlers use to ignore a press that comes after
// it has closed.
engine::Node* panelOf(engine::Node* layer, int popupTag, int panelTag) {
    auto* popup = layer->getChildByTag(popupTag);
    return popup ? popup->getChildByTag(panelTag) : nullptr;
}

} // namespace

std::string GameLayer::salesShareText() {
    return std::string("抚摸、投食、玩耍♪招待个性丰富的猫咪们！\n") + " #业务繁忙的Lanternvale\n";
}

// A stamp shorter than 10 characters counts as no visit yet. Both lastArrival and lastTvCatArrival
// must be filled before this cat comes at all; its own missing stamp means a first visit, which is
// allowed at once.
bool GameLayer::salesCatComePermission() {
    if (keys::get(keys::lastArrival).size() < 10 || keys::get(keys::lastTvCatArrival).size() < 10) return false;
    if (auto* yard = yardNode(); yard && yard->getChildByTag(kSalesCatNode)) return false;
    const std::string last = keys::get(keys::lastSalesCatArrival);
    if (last.size() < 10) return true;
    // 172800 is 48 * 60 * 60 seconds; exactly 48 hours is still refused.
    return Util::pastTimeCheck(last) > 172800;
}

// Shows the cat as a silhouette: the standing picture tinted black at z 2, behind the window and
// door wing that setFacility adds at z 3. Its place is taken from the door wing, so without that
// piece nothing is shown.
void GameLayer::salesCatComeWindow() {
    auto* yard = yardNode();
    auto* wing = yard ? yard->getChildByTag(kDoorWing) : nullptr;
    if (!wing) return;
    auto* shadow = ui::sprite(kStand1);
    if (!shadow) return;
    shadow->setScale(0.4f);
    shadow->setColor(engine::Color3B::black());
    shadow->setPosition(wing->getPositionX() + 52, wing->getPositionY() - 27);
    yard->removeChildByTag(kSalesCatWindow);
    yard->addChild(shadow, 2, kSalesCatWindow);
}

// Lets the cat in from the door. Within 10 seconds of another visitor's arrival it returns before
// changing anything, so the cat stays at the door and can be let in by a later opening.
void GameLayer::salesCatComeIn() {
    for (keys::StringKey key : {keys::lastArrival, keys::lastTvCatArrival}) {
        const std::string last = keys::get(key);
        if (last.size() >= 10 && Util::pastTimeCheck(last) < 10) return;  // another visitor has just come in
    }
    // Stamped and flushed before the walk starts, so the 48 hours count from here even if the walk
    // is cut short.
    keys::set(keys::lastSalesCatArrival, Util::nowDateStr());
    keys::flush();
    scheduleOnce(
        [this](float) {
            auto* yard = yardNode();
            if (!yard) return;
            const engine::Size vs = ui::visibleSize();
            const float w = vs.width, h = vs.height;
            engine::Vec2 from;
            // The walk starts where the silhouette stood, so the shadow seems to turn into the
            // cat; without one it starts from the same offset to the door wing.
            if (auto* shadow = yard->getChildByTag(kSalesCatWindow)) {
                from = {std::trunc(shadow->getPositionX()), std::trunc(shadow->getPositionY())};
                yard->removeChild(shadow);
            } else if (auto* wing = yard->getChildByTag(kDoorWing)) {
                from = {std::trunc(wing->getPositionX() + 52), std::trunc(wing->getPositionY() - 27)};
            }
            yard->removeChildByTag(kSalesCatNode);
            // The same spot salesCatCryingBye2 walks the cat back to, so change both together.
            const engine::Vec2 spot(w / 2 + 76, h / 2 + 146 + dy);
            if (auto* cat = ui::sprite(kWalk1)) {
                cat->setPosition(from);
                cat->setScale(0.4f);
                cat->setFlippedX(true);
                yard->addChild(cat, 5, kSalesCatNode);
                // The three actions run side by side: the steps loop, the move takes 1 second and
                // the growth from 0.4 to 0.54 is done after 0.8.
                cat->runAction(visitorLoop("Salescat", kWalk1, kWalk2, 0.1f));
                cat->runAction(engine::MoveTo::create(1.0f, spot));
                cat->runAction(engine::ScaleTo::create(0.8f, 0.54f));
            }
            // Runs on the layer and not on the cat, because its first step removes the walking
            // sprite and would take the rest of the sequence with it. The standing cat appears
            // after 1 second and the sign at 1.5.
            runAction(engine::Sequence::create(
                engine::DelayTime::create(1.0f), engine::CallFunc::create([this, spot] {
                    auto* yard = yardNode();
                    if (!yard) return;
                    yard->removeChildByTag(kSalesCatNode);
                    if (auto* cat = ui::sprite(kStand1)) {
                        cat->setPosition(spot);
                        cat->setScale(0.54f);
                        yard->addChild(cat, 4, kSalesCatNode);
                        // Uncached, so the slow one-second swap of the standing frames does not
                        // mix with the "Salescat" walking animation.
                        cat->runAction(visitorLoop("", kStand1, kStand2, 1.0f));
                    }
                }),
                engine::DelayTime::create(0.5f), engine::CallFunc::create([this, spot] {
                    if (auto* yard = yardNode()) {
                        yard->removeChildByTag(kSalesSign);
                        if (auto* sign = ui::sprite("eigyou_03.png")) {
                            sign->setScale(0.54f);
                            addAt(yard, sign, {spot.x, spot.y - 26 + dy}, 4, kSalesSign);
                        }
                    }
                    // Set only when the entrance is over; until then popSalesView ignores taps on
                    // the cat.
                    salesCatStanding_ = true;
                    salesCatAtDoor = false;
                })));
        },
        0, "salesCatComeIn");
}

// Opens the request when the standing cat is tapped. Everything is timed from the tap: the panel
// shows at 0.6 seconds, the picture starts to rise at 1.1, the yard cat is gone at 1.2 and the
// buttons come at 1.6.
void GameLayer::popSalesView() {
    if (!salesCatStanding_) return;  // one request per visit
    auto* yard = yardNode();
    auto* cat = yard ? yard->getChildByTag<engine::Sprite>(kSalesCatNode) : nullptr;
    if (!cat) return;
    // Cleared only once the cat has been found, so a tap without a cat does not use up the
    // request.
    salesCatStanding_ = false;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    ui::playSe("tvneko.mp3");
    auto* panel = visitorPopup(kModal, kVisitorPanel);
    yard->removeChildByTag(kSalesSign);

    cat->stopAllActions();
    cat->setSpriteFrame(kWalk1);
    cat->setScale(0.54f);
    cat->runAction(visitorLoop("Salescat", kWalk1, kWalk2, 0.1f));
    cat->runAction(engine::MoveTo::create(1.0f, {w / 2 - 20, h / 2 + 2 * dy}));
    cat->runAction(engine::ScaleTo::create(1.0f, 0.8f));
    // The cat removes itself 0.2 seconds after its walk ends; from then on salesCatInYard
    // recognises the visit by the popup's text.
    cat->runAction(engine::Sequence::create(engine::DelayTime::create(1.2f), engine::RemoveSelf::create()));
    if (!panel) return;

    panel->setVisible(false);
    panel->runAction(engine::Sequence::create(engine::DelayTime::create(0.6f), engine::Show::create()));
    const engine::Vec2 o = visitorOrigin();
    const float H = panel->getContentSize().height;
    // Holds a reference for the delayed steps below, so the panel pointer stays valid even if the
    // popup is closed before they run.
    engine::RefPtr<engine::Node> keep(panel);
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.1f), engine::CallFunc::create([this, keep, o, H] {
            auto* picture = ui::sprite("eigyoupop_1.png");
            if (!picture) return;
            picture->setAnchorPoint({0.5f, 1});
            // Starts 80 below its final place and at z -1, behind the panel, so the move of 80
            // makes the cat rise from behind its edge. Half a second after the rise it is
            // reordered to z 1, in front of the panel.
            addAt(keep.get(), picture, {o.x, o.y + H / 2 - 2 - 80 + dy / 2}, -1, kVisitorPicture);
            engine::RefPtr<engine::Node> pic(picture);
            picture->runAction(engine::Sequence::create(
                engine::MoveBy::create(0.5f, {0, 80}), engine::DelayTime::create(0.5f),
                engine::CallFunc::create([pic] {
                    if (auto* parent = pic->getParent()) parent->reorderChild(pic.get(), 1);
                })));
        })));
    // The tag matters beyond the layout: pushSalesView rewrites this label and salesCatInYard
    // looks for it.
    addAt(panel, boxText("我是Lanternvale宣传担当的营业喵。找你来帮忙宣传了喵。"), {o.x + 6, o.y - 34 + dy / 2}, 1,
          kSalesText);
    addAt(panel, text("是否要帮助宣传？", 12, engine::Color3B(255, 0, 0)), {o.x, o.y - 90 + dy / 2}, 1,
          kSalesQuestion);
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.6f), engine::CallFunc::create([this, keep, o] {
            visitorButtons(keep.get(), {o.x, o.y - 115 + dy / 2}, [this](engine::Ref* s) { pushSalesView(s); });
        })));
}

// Answers the first question and also the "no" of the second. "Yes" turns the same panel into the
// share question by changing its two labels and replacing the menu; "no" starts the crying scene
// on top of it.
void GameLayer::pushSalesView(engine::Ref* sender) {
    auto* panel = panelOf(this, kModal, kVisitorPanel);
    if (!panel) return;
    const int tag = tagOf(sender);
    if (tag == kVisitorYes) {
        ui::playSe("button.mp3");
        if (auto* l = panel->getChildByTag<engine::Label>(kSalesText))
            l->setString("谢谢喵♪如果可以帮忙在推特上宣传的话会送你金小判谢礼喵。");
        if (auto* l = panel->getChildByTag<engine::Label>(kSalesQuestion)) l->setString("推特分享");
        engine::Vec2 at = visitorOrigin();
        at.y += -115 + dy / 2;
        // The new menu takes the old one's place, read before that is removed; the computed point
        // serves only when there was none.
        if (auto* old = panel->getChildByTag(kVisitorMenu)) at = old->getPosition();
        panel->removeChildByTag(kVisitorMenu);
        // Has the same tag as the first "yes" but its own callback, so this press goes to
        // pushSalesTwitter and not back here.
        auto* share = ui::button("buttonA_01.png", [this](engine::Ref* s) { pushSalesTwitter(s); }, kVisitorYes);
        auto* no = ui::button("buttonA_02.png", [this](engine::Ref* s) { pushSalesView(s); }, kVisitorNo);
        if (!share || !no) return;
        auto* menu = engine::Menu::create(share, no);
        menu->alignItemsHorizontallyWithPadding(10);
        addAt(panel, menu, at, 61, kVisitorMenu);
    } else if (tag == kVisitorNo) {
        // With the crying popup already up, a second "no" must not restart it or its timer.
        if (getChildByTag(kCryingPopup)) return;
        if (auto* picture = panel->getChildByTag(kVisitorPicture)) picture->setVisible(false);
        salesCatCrying();
        // Without an answer the cat leaves after 5 seconds. The name is the handle
        // salesCatCryingStop uses to cancel this.
        scheduleOnce([this](float) { salesCatCryingBye2(); }, 5.0f, "salesCatCryingBye2");
    }
}

// True while the cat stands or walks in the yard and also while its request is open, when the yard
// sprite is already gone. The thank-you popup uses the same tags but has no kSalesText, so it does
// not count. The const_cast only serves the lookup, which changes nothing.
bool GameLayer::salesCatInYard() const {
    if (auto* yard = yardNode(); yard && yard->getChildByTag(kSalesCatNode)) return true;
    auto* panel = panelOf(const_cast<GameLayer*>(this), kModal, kVisitorPanel);
    return panel && panel->getChildByTag(kSalesText);
}

// Raises salesCatMode before the capture starts; the callback in saveScreenShot lowers it again if
// the picture fails.
void GameLayer::pushSalesTwitter(engine::Ref*) {
    if (salesCapturing_) return;  // one share at a time
    ui::playSe("button.mp3");
    keys::set(keys::salesCatMode, true);
    keys::flush();
    saveScreenShot();
}

// Captures the yard to a file and hands it to the share call. The popup is hidden so that it is
// not in the picture, and the callback shows it again whatever the result.
void GameLayer::saveScreenShot() {
    auto* yard = yardNode();
    if (!yard) return;
    salesCapturing_ = true;
    if (auto* popup = getChildByTag(kModal)) popup->setVisible(false);
    auto& files = engine::FileUtils::getInstance();
    const std::string path = files.getWritablePath() + kCaptureFile;
    // The callback may run after this layer is gone, so it tests this token before it touches any
    // member.
    std::weak_ptr<const void> alive = lifeToken();
    auto done = [this, alive, path](bool ok) {
        if (alive.expired()) return;
        salesCapturing_ = false;
        // Each capture is written to the same path, so a texture cached under it would still show
        // the previous picture.
        engine::Director::getInstance()->getTextureCache()->removeTextureForKey(path);
        if (auto* popup = getChildByTag(kModal)) popup->setVisible(true);
        if (!ok) {  // nothing to share: the request stays open
            keys::set(keys::salesCatMode, false);
            keys::flush();
            return;
        }
        std::string image = path;
        if (!anyCatInYard()) {
            // An empty yard makes a dull picture: the app's own one goes instead.
            auto& files = engine::FileUtils::getInstance();
            const std::vector<std::uint8_t> data = files.getDataFromFile(kFallbackPicture);
            const std::string copy = files.getWritablePath() + kFallbackPicture;
            // If the picture cannot be read or copied, image still names the capture, so the share
            // goes ahead with that.
            if (!data.empty() && files.writeFileAtomically(copy, std::string(data.begin(), data.end())))
                image = copy;
        }
        AppPlatform::callSNSApp(salesShareText(), 1, image);
    };
    // Gives 0 to 255 for each channel, alpha included, so the clear colour differs from one
    // capture to the next.
    auto channel = [] { return static_cast<std::uint8_t>(Util::retRandumNum(256)); };
    const engine::Color4B clear{channel(), channel(), channel(), channel()};
    bool taken = false;
    // With the extension the yard is wider than the screen, so the yard node alone is drawn at its
    // full content size; otherwise the whole layer is taken at window size.
    if (extensionOwned) {
        const engine::Size cs = yard->getContentSize();
        auto* target = engine::RenderTexture::create(static_cast<int>(std::lround(cs.width)),
                                                     static_cast<int>(std::lround(cs.height)));
        if (target) {
            target->setClearColor(clear);
            const engine::Vec2 was = yard->getPosition();
            // Centred in the target for the capture, so the player's panning does not shift the
            // picture; the old position is restored straight after the call.
            yard->setPosition(cs.width / 2, cs.height / 2);
            taken = target->captureToFile(yard, path, done);
            yard->setPosition(was);
        }
    } else {
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        const engine::Size vs = ui::visibleSize();
        auto* target = engine::RenderTexture::create(static_cast<int>(std::lround(win.width)),
                                                     static_cast<int>(std::lround(win.height)));
        if (target) {
            target->setPosition(vs.width / 2, vs.height / 2);
            target->setClearColor(clear);
            taken = target->captureToFile(this, path, done);
        }
    }
    // No capture was started, so the callback is run here with false. Otherwise the popup would
    // stay hidden and salesCapturing_ would block later shares.
    if (!taken && !alive.expired()) done(false);
}

// Opens a second popup under its own tags, leaving the request beneath it so that
// salesCatCryingStop can return to it.
void GameLayer::salesCatCrying() {
    auto* panel = visitorPopup(kCryingPopup, kCryingPanel);
    if (!panel) return;
    const engine::Vec2 o = visitorOrigin();
    const float H = panel->getContentSize().height;
    if (auto* picture = ui::sprite("eigyoupop_3.png")) {
        picture->setAnchorPoint({0.5f, 1});
        addAt(panel, picture, {o.x, o.y + H / 2 - 6 + dy / 2}, -1, kVisitorPicture);
        // Sinks by 80 over 4.8 seconds, so it is almost in step with the 5-second timer set in
        // pushSalesView.
        picture->runAction(engine::MoveBy::create(4.8f, {0, -80}));
    }
    addAt(panel, boxText("可以用金小判当作谢礼喵。即使这样也不肯帮忙么喵？"), {o.x + 6, o.y - 36 + dy / 2}, 1);
    engine::RefPtr<engine::Node> keep(panel);
    // The buttons appear after 1 second, which leaves about 4 to answer before that timer fires.
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.0f), engine::CallFunc::create([this, keep, o] {
            visitorButtons(keep.get(), {o.x, o.y - 115 + dy / 2},
                           [this](engine::Ref* s) { salesCatCryingStop(s); });
        })));
}

// Here "yes" confirms the refusal and "no" takes it back. The timer is cancelled first in both
// cases, so the cat cannot walk off after the player has returned to the request.
void GameLayer::salesCatCryingStop(engine::Ref* sender) {
    ui::playSe("button.mp3");
    unschedule("salesCatCryingBye2");
    const int tag = tagOf(sender);
    if (tag == kVisitorYes) {
        // Delayed slightly and not called directly, so the popup holding the pressed button is
        // removed only after this callback has returned.
        scheduleOnce([this](float) { salesCatCryingBye2(); }, 0.1f, "salesCatCryingBye2");
    } else if (tag == kVisitorNo) {
        removeChildByTag(kCryingPopup);
        // Undoes the hiding done in pushSalesView; the request below is otherwise unchanged and
        // can be answered again.
        if (auto* panel = panelOf(this, kModal, kVisitorPanel))
            if (auto* picture = panel->getChildByTag(kVisitorPicture)) picture->setVisible(true);
    }
}

// Closes both popups and walks a new cat sprite back to the door, since the first one was removed
// when the request opened. It shrinks from 0.8 to 0.54 on the way, the reverse of the walk in
// popSalesView.
void GameLayer::salesCatCryingBye2() {
    removeChildByTag(kModal);
    removeChildByTag(kCryingPopup);
    auto* yard = yardNode();
    if (!yard) return;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    yard->removeChildByTag(kSalesCatNode);
    yard->removeChildByTag(kSalesSign);
    auto* cat = ui::sprite(kWalk1);
    if (!cat) {
        // Without a picture there is no walk to wait for, so the flag is set at once and the door
        // can still end the visit.
        salesCatLeavingAtDoor = true;
        return;
    }
    cat->setPosition(w / 2 + 10, h / 2 + 2 * dy);
    cat->setScale(0.8f);
    yard->addChild(cat, 4, kSalesCatNode);
    cat->runAction(visitorLoop("Salescat", kWalk1, kWalk2, 0.1f));
    cat->runAction(engine::ScaleTo::create(1.5f, 0.54f));
    engine::RefPtr<engine::Sprite> keep(cat);
    cat->runAction(engine::Sequence::create(engine::MoveTo::create(1.5f, {w / 2 + 76, h / 2 + 146 + dy}),
                                            engine::CallFunc::create([this, keep] {
                                                keep->stopAllActions();
                                                keep->setSpriteFrame(kStand1);
                                                // Set on arrival and not before, because
                                                // onTouchEnded calls goodBye only for a cat that is
                                                // leaving at the door.
                                                salesCatLeavingAtDoor = true;
                                            })));
}

// Walks the cat out once the door is opened for it and then clears the leaving state.
void GameLayer::salesCatGoodBye() {
    if (salesCatWalkingOut_) return;  // the door opened twice: one exit only
    auto* yard = yardNode();
    if (!yard) return;
    salesCatWalkingOut_ = true;
    // Shared by the walk and the early exit, so both clear the same flags and both lead to the
    // thank-you when a share has succeeded.
    auto finish = [this] {
        salesCatWalkingOut_ = false;
        salesCatLeavingAtDoor = false;
        if (shareSucceeded) endSalesView();
    };
    auto* cat = yard->getChildByTag<engine::Sprite>(kSalesCatNode);
    auto* door = yard->getChildByTag(kSlidingDoor);
    // With no cat or door to animate, the visit ends at once; otherwise the leaving flag would
    // stay set and the door would keep choosing this cat.
    if (!cat || !door) {
        if (cat) yard->removeChild(cat);
        finish();
        return;
    }
    // The same offset as in salesCatComeWindow, but measured from the sliding door, which moves
    // when it is dragged.
    const float x = door->getPositionX() + 52, y = door->getPositionY() - 27;
    cat->stopAllActions();
    cat->setSpriteFrame(kWalk1);
    cat->setScale(0.6f);
    cat->setFlippedX(false);
    cat->runAction(visitorLoop("Salescat", kWalk1, kWalk2, 0.1f));
    engine::RefPtr<engine::Sprite> keep(cat);
    // Two sequences run together. This one moves for 0.6 seconds, turns the cat and moves for
    // another 0.2; the next one hides it at 0.8, calls finish at 0.9 and removes it last.
    cat->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(0.6f, {x, y - 8}), engine::ScaleTo::create(0.6f, 0.44f)),
        engine::CallFunc::create([keep] { keep->setFlippedX(true); }),
        engine::Spawn::create(engine::MoveTo::create(0.2f, {x + 20, y - 8}), engine::ScaleTo::create(0.2f, 0.4f))));
    cat->runAction(engine::Sequence::create(engine::DelayTime::create(0.8f), engine::Hide::create(),
                                            engine::DelayTime::create(0.1f), engine::CallFunc::create(finish),
                                            engine::RemoveSelf::create()));
}

// Pays for a completed share and shows the thank-you popup with the amount.
void GameLayer::endSalesView() {
    ui::playSe("result_succeed.mp3");
    // The random part is 0 or 1, so the gift is 1 or 2.
    const int gift = 1 + Util::retRandumNum(2);
    // Added to the balance as it is when stored, so a payment made in the
    // meantime is kept.
    runAction(engine::Sequence::create(engine::DelayTime::create(1.5f),
                                       engine::CallFunc::create([this, gift] { payOwner(0, gift); })));
    // Reset here so that the next departure does not pay for the same share again; this comes
    // before the popup is built, so it happens even if that fails.
    shareSucceeded = false;

    auto* panel = visitorPopup(kModal, kVisitorPanel);
    if (!panel) return;
    const engine::Vec2 o = visitorOrigin();
    const engine::Size ps = panel->getContentSize();
    if (auto* picture = ui::sprite("eigyoupop_2.png")) {
        picture->setAnchorPoint({0.5f, 1});
        addAt(panel, picture, {o.x, o.y + ps.height / 2 - 2 + dy / 2}, 1);
    }
    addAt(panel, text("\"感谢帮助喵♪\"", 16, engine::Color3B::black()), {o.x, o.y - 50 + dy / 2}, 1);
    if (auto* k = ui::sprite("koban02.png")) {
        // The coin is anchored at its left edge, 22 left of the centre, and the amount at its
        // right edge, 20 right of it, so together they form one row about the middle.
        k->setAnchorPoint({0, 0.5f});
        addAt(panel, k, {ps.width / 2 - 22, ps.height / 2 + 10}, 21);
    }
    auto* n = text(std::to_string(gift) + "枚", 14, engine::Color3B::black());
    n->setAnchorPoint({1, 0.5f});
    addAt(panel, n, {ps.width / 2 + 20, ps.height / 2 + 10}, 21);
    addAt(panel, text("得到了谢礼。", 12, engine::Color3B(0, 0, 255)), {o.x, o.y - 90 + dy / 2}, 1);
    if (auto* ok = ui::button("buttonA_05.png", [this](engine::Ref* s) { closeControl(s); }, kVisitorYes))
        addAt(panel, engine::Menu::create(ok), {o.x, o.y - 115 + dy / 2}, 61, kVisitorMenu);
}
