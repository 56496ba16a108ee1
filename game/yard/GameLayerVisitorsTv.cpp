// The TV cat: it shows up at the window now and then, sits in front of the
// television once let in and offers to watch a rewarded video together.
// Watching earns silver (and with the best set gold) when it leaves;
// refusing makes it cry and leave with nothing.
#include <cmath>
#include <cstdio>

#include "AppPlatform.h"
#include "GameLayer.h"
#include "Keys.h"
#include "ModalLayer.h"
#include "Ui.h"
#include "engine/Action.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

// Runs one visit of the cat as a chain of timed steps on the layer. tvCatComePermission gates a
// visit, tvCatComeWindow shows a silhouette and tvCatComeIn seats the cat. popTvView then makes
// the offer, and pushTvView branches on the answer. Both branches end with the cat waiting by the
// door and tvCatLeavingAtDoor set, after which tvCatGoodBye walks it out. Only the watching branch
// sets tvRewardPending, which makes tvCatGoodBye call endTvView. The popups are found again by
// tag, so the tags tie the steps together.
constexpr const char* kWalk1 = "PRcat_005_01.png";
constexpr const char* kWalk2 = "PRcat_005_02.png";
constexpr const char* kWaiting = "PRcat_004.png";

// The pattern must take exactly one int: "PRcat_%03d_01.png" with 2 gives "PRcat_002_01.png".
// Results longer than 39 characters are cut to fit the buffer.
std::string frameName(const char* pattern, int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, pattern, n);
    return buf;
}

engine::Label* text(const std::string& s, float size, engine::Color3B colour) {
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", size);
    l->setColor(colour);
    return l;
}

// A left-aligned text in a 150-point box hanging from its top edge.
engine::Label* boxText(const std::string& s) {
    // Height 0 leaves the box free to grow with its wrapped lines, and the top anchor below makes
    // it grow downwards from the given position.
    auto* l = engine::Label::createWithSystemFont(s, "Helvetica", 12, engine::Size(150, 0),
                                                  engine::TextHAlignment::Left);
    l->setColor(engine::Color3B::black());
    l->setAnchorPoint({0.5f, 1});
    return l;
}

// Does nothing when either node is null, so callers can pass a sprite or label without testing it
// first.
void addAt(engine::Node* parent, engine::Node* child, engine::Vec2 at, int z, int tag = -1) {
    if (!parent || !child) return;
    child->setPosition(at);
    parent->addChild(child, z, tag);
}

std::string coins(int n) { return std::to_string(n) + "枚"; }

} // namespace

// Models 2 and 3 share picture set 2, and any other number falls back to set 1. The result goes
// into the sprite file names.
int GameLayer::tvPictureSet(int tvModel) { return tvModel == 2 || tvModel == 3 ? 2 : 1; }

// The tests run in order, and the random draw comes last, so it only matters once the fixed
// conditions hold.
bool GameLayer::tvCatComePermission() {
    // A stored date needs at least 10 characters, the length of YYYY-MM-DD. Without a recorded
    // ordinary arrival the cat stays away.
    if (keys::get(keys::lastArrival).size() < 10) return false;
    const std::string last = keys::get(keys::lastTvCatArrival);
    // With no earlier visit on record the answer is yes at once, so the waiting time and the draw
    // below apply from the second visit on.
    if (last.size() < 10) return true;
    if (auto* yard = yardNode(); yard && yard->getChildByTag(kTvCatNode)) return false;
    if (!AppPlatform::isThereMovie()) return false;
    // In seconds: 9000 for models 1 and 2, 5400 for the others. The elapsed time must exceed this,
    // as an exact match is still refused.
    const double wait = (tvNo == 1 || tvNo == 2 ? 2.5 : 1.5) * 3600;
    if (Util::pastTimeCheck(last) <= wait) return false;
    return Util::retRandumNum(29) > 9;
}

void GameLayer::tvCatComeWindow() {
    auto* yard = yardNode();
    auto* wing = yard ? yard->getChildByTag(kDoorWing) : nullptr;
    if (!wing) return;
    // The waiting picture tinted black serves as the silhouette. It is created before the old one
    // is removed, so a failed load leaves the yard as it was.
    auto* shadow = ui::sprite(kWaiting);
    if (!shadow) return;
    shadow->setScale(0.4f);
    shadow->setColor(engine::Color3B::black());
    shadow->setPosition(wing->getPositionX() + 52, wing->getPositionY() - 27);
    yard->removeChildByTag(kTvCatWindow);
    yard->addChild(shadow, 2, kTvCatWindow);  // behind the door
}

void GameLayer::tvCatComeIn() {
    const std::string last = keys::get(keys::lastArrival);
    if (last.size() >= 10 && Util::pastTimeCheck(last) < 10) return;  // an ordinary cat has just come in
    // Stored before the cat is seen, so the waiting time in tvCatComePermission counts from this
    // moment and not from when the cat sits down.
    keys::set(keys::lastTvCatArrival, Util::nowDateStr());
    keys::flush();
    scheduleOnce(
        [this](float) {
            auto* yard = yardNode();
            if (!yard) return;
            const engine::Size vs = ui::visibleSize();
            const float w = vs.width, h = vs.height;
            engine::Vec2 from;
            if (auto* shadow = yard->getChildByTag(kTvCatWindow)) {
                // The walk starts where the silhouette stood. Without one, the same offset from
                // the door wing that tvCatComeWindow uses gives the same spot.
                from = {std::trunc(shadow->getPositionX()), std::trunc(shadow->getPositionY())};
                yard->removeChild(shadow);
            } else if (auto* wing = yard->getChildByTag(kDoorWing)) {
                from = {std::trunc(wing->getPositionX() + 52), std::trunc(wing->getPositionY() - 27)};
            }
            yard->removeChildByTag(kTvCatNode);
            if (auto* cat = ui::sprite(kWalk1)) {
                cat->setPosition(from);
                cat->setScale(0.4f);
                yard->addChild(cat, 5, kTvCatNode);
                cat->runAction(visitorLoop("PRcat", kWalk1, kWalk2, 0.1f));
                cat->runAction(engine::MoveTo::create(1.0f, {w / 2 - 76, h / 2 + 136 + dy}));
                cat->runAction(engine::ScaleTo::create(0.8f, 0.6f));
            }
            // Runs on the layer and not on the cat, because the callback removes the walking cat
            // and puts a seated one in its place. The 1 second delay matches the length of the
            // walk.
            runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([this, w, h] {
                auto* yard = yardNode();
                if (!yard) return;
                yard->removeChildByTag(kTvCatNode);
                const int set = tvPictureSet(tvNo);
                if (auto* cat = ui::sprite(frameName("PRcat_%03d_01.png", set))) {
                    cat->setPosition(w / 2 - 76, h / 2 + 136 + (set == 2 ? 15 : 0) + dy);
                    yard->addChild(cat, 5, kTvCatNode);
                    cat->runAction(visitorLoop("", frameName("PRcat_%03d_01.png", set),
                                               frameName("PRcat_%03d_02.png", set), set == 2 ? 0.5f : 1.0f));
                }
                // From here popTvView accepts a tap. The flag is set only after the walk, so a cat
                // still on its way in makes no offer.
                tvCatSeated_ = true;
                tvCatAtDoor = false;
            })));
        },
        0, "tvCatComeIn");
}

void GameLayer::popTvView() {
    // Only the seated cat offers, and only once per visit.
    if (!tvCatSeated_) return;
    auto* yard = yardNode();
    auto* cat = yard ? yard->getChildByTag<engine::Sprite>(kTvCatNode) : nullptr;
    if (!cat) return;
    // Cleared before the popup opens, so a second tap during the animation returns at the top.
    tvCatSeated_ = false;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    ui::playSe("tvneko.mp3");
    auto* panel = visitorPopup(kModal, kVisitorPanel);

    cat->stopAllActions();
    cat->setSpriteFrame(kWalk1);
    cat->setScale(0.6f);
    cat->setFlippedX(true);
    cat->runAction(visitorLoop("PRcat", kWalk1, kWalk2, 0.1f));
    cat->runAction(engine::MoveTo::create(1.0f, {w / 2 - 20, h / 2 + 2 * dy}));
    cat->runAction(engine::ScaleTo::create(1.0f, 0.8f));
    // The cat reaches the middle after 1.0 s and is removed at 1.2 s. The picture in the panel
    // appears at 1.1 s, so the two overlap briefly. Later steps must create a new cat sprite.
    cat->runAction(engine::Sequence::create(engine::DelayTime::create(1.2f), engine::RemoveSelf::create()));
    if (!panel) return;

    const engine::Vec2 o = visitorOrigin();
    const float H = panel->getContentSize().height;
    const int set = tvPictureSet(tvNo);
    // Holds a reference for the delayed callbacks below, so the panel they use still exists when
    // they run.
    engine::RefPtr<engine::Node> keep(panel);
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.1f), engine::CallFunc::create([keep, o, H, set, this] {
            auto* picture = ui::sprite(frameName("PRpopup_%02d_1.png", set));
            if (!picture) return;
            picture->setAnchorPoint({0.5f, 1});
            // Starts 80 points low and behind the panel. It begins to rise at 1.1 s, is up at 1.6
            // s, when the buttons are added, and moves to the front at 2.1 s. The tag lets the
            // refusal steps hide and show it.
            addAt(keep.get(), picture, {o.x, o.y + H / 2 - 6 - 80 + dy / 2}, -1, kVisitorPicture);
            // It rises from behind the panel's top edge, then comes in front.
            engine::RefPtr<engine::Node> pic(picture);
            picture->runAction(engine::Sequence::create(
                engine::MoveBy::create(0.5f, {0, 80}), engine::DelayTime::create(0.5f),
                engine::CallFunc::create([pic] {
                    if (auto* parent = pic->getParent()) parent->reorderChild(pic.get(), 1);
                })));
        })));
    addAt(panel, boxText("一起看动画可以收到礼物哦。"), {o.x + 10, o.y - 44 + dy / 2}, 1);
    addAt(panel, text("是否要一起看？", 12, engine::Color3B(255, 0, 0)), {o.x, o.y - 90 + dy / 2}, 1);
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.6f), engine::CallFunc::create([this, keep, o] {
            visitorButtons(keep.get(), {o.x, o.y - 115 + dy / 2}, [this](engine::Ref* s) { pushTvView(s); });
        })));
}

// The button's tag carries the answer. A sender that is not a node gives tag 0, which matches
// neither branch.
void GameLayer::pushTvView(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    const int tag = item ? item->getTag() : 0;
    if (tag == kVisitorYes) {
        ui::playSe("button.mp3");
        removeChildByTag(kModal);
        const engine::Size vs = ui::visibleSize();
        auto* screen = ModalLayer::create();
        screen->setColor(engine::Color3B::white());
        screen->setOpacity(255);
        // Takes over the kModal tag from the offer just removed, so tvCatBye2Waiting clears this
        // screen with the same call that would clear a popup.
        addChild(screen, kModal, kModal);
        auto* notice = engine::Label::createWithSystemFont("动画放映中", "Helvetica", 20);
        notice->setColor(engine::Color3B::black());
        notice->setPosition(screen->getContentSize().width / 2, screen->getContentSize().height / 2);
        screen->addChild(notice);
        (void)vs;
        if (keys::get(keys::isSound)) engine::AudioEngine::get().pauseBackgroundMusic();
        AppPlatform::showMovie();
        // After 5 s this closes the notice and sets moviePlaying. The timeout below must stay
        // longer than that, or it would clear the flag before it is set.
        scheduleOnce([this](float) { tvCatBye2Waiting(); }, 5.0f, "tvCatBye2Waiting");
        // However the host reports, the yard stops waiting for the video's end.
        scheduleOnce([this](float) { moviePlaying = false; }, 60.0f, "tvMovieTimeout");
    } else if (tag == kVisitorNo) {
        // The offer stays open beneath the crying popup, so another refusal must not open a second
        // popup or restart the countdown.
        if (getChildByTag(kCryingPopup)) return;
        // Hides the happy picture while the cat cries. tvCatCryingStop shows it again if the
        // player goes back to the offer.
        if (auto* popup = getChildByTag(kModal))
            if (auto* panel = popup->getChildByTag(kVisitorPanel))
                if (auto* picture = panel->getChildByTag(kVisitorPicture)) picture->setVisible(false);
        tvCatCrying();
        scheduleOnce([this](float) { tvCatCryingBye2(); }, 5.0f, "tvCatCryingBye2");
    }
}

void GameLayer::tvCatCrying() {
    auto* panel = visitorPopup(kCryingPopup, kCryingPanel);
    if (!panel) return;
    const engine::Vec2 o = visitorOrigin();
    const float H = panel->getContentSize().height;
    if (auto* picture = ui::sprite(frameName("PRpopup_%02d_3.png", tvPictureSet(tvNo)))) {
        picture->setAnchorPoint({0.5f, 1});
        addAt(panel, picture, {o.x, o.y + H / 2 - 6 + dy / 2}, -1, kVisitorPicture);
        // Sinks 80 points in 4.8 s, just inside the 5 s after which pushTvView sends the cat away.
        picture->runAction(engine::MoveBy::create(4.8f, {0, -80}));
    }
    addAt(panel, boxText("真的么喵!!\n真的不肯看么喵？"), {o.x + 10, o.y - 44 + dy / 2}, 1);
    engine::RefPtr<engine::Node> keep(panel);
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(1.0f), engine::CallFunc::create([this, keep, o] {
            visitorButtons(keep.get(), {o.x, o.y - 115 + dy / 2}, [this](engine::Ref* s) { tvCatCryingStop(s); });
        })));
}

// The question here is whether the player really refuses, so the answers are reversed: yes sends
// the cat away, and no returns to the offer still open below.
void GameLayer::tvCatCryingStop(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    const int tag = item ? item->getTag() : 0;
    ui::playSe("button.mp3");
    // Stops the 5 s countdown first. Otherwise the cat would leave even though the player had gone
    // back to the offer.
    unschedule("tvCatCryingBye2");
    if (tag == kVisitorYes) {
        scheduleOnce([this](float) { tvCatCryingBye2(); }, 0.1f, "tvCatCryingBye2");
    } else if (tag == kVisitorNo) {
        removeChildByTag(kCryingPopup);
        if (auto* popup = getChildByTag(kModal))
            if (auto* panel = popup->getChildByTag(kVisitorPanel))
                if (auto* picture = panel->getChildByTag(kVisitorPicture)) picture->setVisible(true);
    }
}

// Reached by the countdown or by a confirmed refusal. It leaves tvRewardPending alone, so a
// refused visit does not earn a reward here.
void GameLayer::tvCatCryingBye2() {
    removeChildByTag(kModal);
    removeChildByTag(kCryingPopup);
    auto* yard = yardNode();
    if (!yard) return;
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    // popTvView already sent the first cat off, so a new sprite walks back from the middle.
    // Removing by tag first prevents two cats in the yard.
    yard->removeChildByTag(kTvCatNode);
    auto* cat = ui::sprite(kWalk1);
    if (!cat) {
        // Without a picture there is no walk to wait for, so the cat counts as being at the door
        // at once and the visit can still end.
        tvCatLeavingAtDoor = true;
        return;
    }
    cat->setPosition(w / 2 + 10, h / 2 + 2 * dy);
    cat->setScale(0.8f);
    yard->addChild(cat, 37, kTvCatNode);
    cat->runAction(visitorLoop("PRcat", kWalk1, kWalk2, 0.1f));
    cat->runAction(engine::ScaleTo::create(1.5f, 0.64f));
    engine::RefPtr<engine::Sprite> keep(cat);
    cat->runAction(engine::Sequence::create(engine::MoveTo::create(1.5f, {w / 2 - 58, h / 2 + 136 + dy}),
                                            engine::CallFunc::create([this, keep] {
                                                keep->stopAllActions();
                                                keep->setSpriteFrame(kWaiting);
                                                // Set only when the walk is over, with the cat at
                                                // the same place and scale that tvCatBye2Waiting
                                                // uses.
                                                tvCatLeavingAtDoor = true;
                                            })));
}

void GameLayer::tvCatBye2Waiting() {
    removeChildByTag(kModal);
    if (auto* yard = yardNode()) {
        const engine::Size vs = ui::visibleSize();
        yard->removeChildByTag(kTvCatNode);
        if (auto* cat = ui::sprite(kWaiting)) {
            cat->setScale(0.64f);
            cat->setPosition(vs.width / 2 - 58, vs.height / 2 + 136 + dy);
            yard->addChild(cat, 20, kTvCatNode);
        }
    }
    // These flags are set even when the yard or the picture is absent, so the reward does not
    // depend on the cat being drawn.
    tvCatLeavingAtDoor = true;
    tvRewardPending = true;
    moviePlaying = true;
}

void GameLayer::tvCatGoodBye() {
    if (tvCatWalkingOut_) return;  // the door opened twice: one exit only
    auto* yard = yardNode();
    if (!yard) return;
    tvCatWalkingOut_ = true;
    // Shared by the animated exit and the shortcut below, so the flags are reset and a pending
    // reward is handed over either way.
    auto finish = [this] {
        tvCatWalkingOut_ = false;
        tvCatLeavingAtDoor = false;
        if (tvRewardPending) endTvView();
    };
    auto* cat = yard->getChildByTag<engine::Sprite>(kTvCatNode);
    auto* door = yard->getChildByTag(kSlidingDoor);
    // With no cat to move or no door to aim at, the visit ends immediately and a pending reward is
    // still given.
    if (!cat || !door) {
        if (cat) yard->removeChild(cat);
        finish();
        return;
    }
    const engine::Vec2 target(door->getPositionX() + 52 + 14, door->getPositionY() - 27);
    cat->stopAllActions();
    cat->setSpriteFrame(kWalk1);
    cat->setScale(0.6f);
    cat->setFlippedX(true);
    cat->runAction(visitorLoop("PRcat", kWalk1, kWalk2, 0.1f));
    cat->runAction(engine::MoveTo::create(0.8f, target));
    cat->runAction(engine::ScaleTo::create(0.8f, 0.4f));
    // Hides the cat at 0.8 s, when it reaches the door, and calls finish at 0.9 s. The cat must
    // stay in the yard until then, because its own actions make that call.
    cat->runAction(engine::Sequence::create(engine::DelayTime::create(0.8f), engine::Hide::create(),
                                            engine::DelayTime::create(0.1f), engine::CallFunc::create(finish),
                                            engine::RemoveSelf::create()));
}

void GameLayer::endTvView() {
    ui::playSe("result_succeed.mp3");
    const int r = Util::retRandumNum(50);
    // Three quarters of the draw, rounded down. A draw of 30 gives 22.5, so 22, and silver is 97
    // for model 1 or 122 for the others.
    const int base = static_cast<int>(std::floor((r * 75) * 0.01));
    const int silver = base + (tvNo == 1 ? 75 : 100);
    // Gold needs model 4 and a draw of 0, and is never more than 1.
    const int gold = tvNo == 4 && Util::retRandumNum(3) == 0 ? 1 : 0;
    // Added to the balances as they are when stored, so a payment made in
    // the meantime is kept.
    runAction(engine::Sequence::create(engine::DelayTime::create(1.5f),
                                       engine::CallFunc::create([this, silver, gold] { payOwner(silver, gold); })));
    // Cleared at once, while the payment waits 1.5 s, so another exit in between does not pay
    // again. Both steps come before the panel is built and do not depend on it.
    tvRewardPending = false;

    auto* panel = visitorPopup(kModal, kVisitorPanel);
    if (!panel) return;
    const engine::Vec2 o = visitorOrigin();
    const engine::Size ps = panel->getContentSize();
    if (auto* picture = ui::sprite("PRpopup_01_2.png")) {
        picture->setAnchorPoint({0.5f, 1});
        addAt(panel, picture, {o.x, o.y + ps.height / 2 - 6 + dy / 2}, 1);
    }
    addAt(panel, text("\"谢谢喵♪\"", 16, engine::Color3B::black()), {o.x, o.y - 50 + dy / 2}, 1);
    const float rowY = ps.height / 2 + 10;
    // Icons are anchored at their left edge and amounts at their right, so longer numbers grow
    // towards the icon. On a panel 200 wide, silver spans 40 to 100 and gold 115 to 165. Gold is
    // listed even when it is 0.
    auto coinRow = [&](const char* icon, float iconX, int amount, float amountX) {
        if (auto* k = ui::sprite(icon)) {
            k->setAnchorPoint({0, 0.5f});
            addAt(panel, k, {iconX, rowY}, 1);
        }
        auto* n = text(coins(amount), 14, engine::Color3B::black());
        n->setAnchorPoint({1, 0.5f});
        addAt(panel, n, {amountX, rowY}, 1);
    };
    coinRow("koban01.png", ps.width / 2 - 60, silver, ps.width / 2);
    coinRow("koban02.png", ps.width / 2 + 15, gold, ps.width / 2 + 65);
    addAt(panel, text("得到了谢礼。", 12, engine::Color3B(0, 0, 255)), {o.x, o.y - 90 + dy / 2}, 1);
    if (auto* ok = ui::button("buttonA_05.png", [this](engine::Ref* s) { closeControl(s); }, kVisitorYes))
        addAt(panel, engine::Menu::create(ok), {o.x, o.y - 115 + dy / 2}, 61, kVisitorMenu);
}
