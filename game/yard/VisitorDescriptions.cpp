/*
 * Fills in two visitor descriptions: pictures, texts and positions as plain values, and the
 * differing steps as lambdas. A visit goes through mayCome, settle, accept, walkOut and reward,
 * and each step acts on the Visitor it is given, whose flags link it to the next. The first
 * visitor earns its reward by a wait that may include a video; the second turns its offer popup
 * into a share request and sends out a picture of the yard. The delayed callbacks hold the Visitor
 * by reference, so it has to outlive the timers and actions started here.
 */
#include "yard/VisitorDescriptions.h"

#include <cmath>
#include <cstdio>

#include "boot/ModalLayer.h"
#include "data/Util.h"
#include "engine/Action.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "platform/AppPlatform.h"
#include "ui/BackKey.h"
#include "ui/Capture.h"
#include "ui/Ui.h"
#include "yard/CatRoster.h"

namespace {

using T = YardTags;

// The pattern must take exactly one int, and a result over 39 characters is cut.
// "PRpopup_%02d_1.png" with 2 gives "PRpopup_02_1.png".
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

void addAt(engine::Node* parent, engine::Node* child, engine::Vec2 at, int z, int tag = -1) {
    if (!parent || !child) return;
    child->setPosition(at);
    parent->addChild(child, z, tag);
}

engine::Node* panelOf(engine::Node& layer, int popupTag, int panelTag) {
    auto* popup = layer.getChildByTag(popupTag);
    return popup ? popup->getChildByTag(panelTag) : nullptr;
}

std::string coins(int n) { return std::to_string(n) + "枚"; }

// The thank-you popup's frame: "谢谢" line, coins, the blue line and OK.
engine::Node* thanksPanel(Visitor& v, const std::string& picture, float drop, const std::string& thanks) {
    // Opened under the same tag as the offer, so it replaces an offer popup that is still up.
    // Callers have to stop on null, which means there is no panel to fill.
    auto* panel = v.popup(T::kModal, T::kVisitorPanel);
    if (!panel) return nullptr;
    const float dy = v.yard().geometry().dy;
    const engine::Vec2 o = v.origin();
    const engine::Size ps = panel->getContentSize();
    if (auto* p = ui::sprite(picture)) {
        p->setAnchorPoint({0.5f, 1});
        addAt(panel, p, {o.x, o.y + ps.height / 2 - drop + dy / 2}, 1);
    }
    addAt(panel, text(thanks, 16, engine::Color3B::black()), {o.x, o.y - 50 + dy / 2}, 1);
    return panel;
}

void thanksEnd(Visitor& v, engine::Node* panel) {
    const float dy = v.yard().geometry().dy;
    const engine::Vec2 o = v.origin();
    addAt(panel, text("收到了谢礼！", 12, engine::Color3B(0, 0, 255)), {o.x, o.y - 90 + dy / 2}, 1);
    // The close hook is looked up when the button is pressed, so the hooks must have been set by
    // then. The back key presses this button too.
    if (auto* ok = ui::button("buttonA_05.png", [&v](engine::Ref* s) { v.hooks().close(s); }, T::kVisitorYes)) {
        addAt(panel, engine::Menu::create(ok), {o.x, o.y - 115 + dy / 2}, 61, T::kVisitorMenu);
        ui::backPresses(panel, ok);
    }
}

// ---- the TV cat

constexpr const char* kTvWalk1 = "PRcat_005_01.png";
constexpr const char* kTvWalk2 = "PRcat_005_02.png";
constexpr const char* kTvWaiting = "PRcat_004.png";

// After the video: it waits at the door, and pays when it goes.
// The TV cat goes to wait at the door; with a video shown the yard waits for
// the host to report its end.
void tvCatWaitsToLeave(Visitor& v, bool videoShown) {
    // Skips the walk back: the visitor is put straight at the door, at the same offset and scale
    // that giveUp() would bring it to. The white screen is under the modal tag, so it goes here as
    // well.
    YardContext& yard = v.yard();
    yard.layer().removeChildByTag(T::kModal);
    if (auto* node = yard.yardNode()) {
        const engine::Size vs = ui::visibleSize();
        node->removeChildByTag(T::kTvCatNode);
        if (auto* cat = ui::sprite(kTvWaiting)) {
            cat->setScale(0.64f);
            cat->setPosition(vs.width / 2 - 58, vs.height / 2 + 136 + yard.geometry().dy);
            node->addChild(cat, 20, T::kTvCatNode);
        }
    }
    // Set even when no picture could be placed, so the next door opening still finishes the visit.
    // The reward is due with or without a video; just the wait for the host depends on one.
    v.setLeavingAtDoor(true);
    v.markRewardDue();
    if (videoShown) v.setWaitingForHost(true);
}

// ---- the sales cat

constexpr const char* kSalesWalk1 = "eigyou_02_1.png";
constexpr const char* kSalesWalk2 = "eigyou_02_2.png";
constexpr const char* kSalesStand1 = "eigyou_01_1.png";
constexpr const char* kSalesStand2 = "eigyou_01_2.png";
constexpr const char* kCaptureFile = "lanternken.png";
constexpr const char* kFallbackPicture = "SNS.png";

bool anyCatInYard(const YardContext& yard) {
    // Slots are numbered from 1 up to and including slots().
    for (int t = 1; t <= yard.roster().slots(); ++t)
        if (yard.cat(t)) return true;
    return false;
}

// The yard's picture (the whole yard with the extension), then the share.
void shareYardPicture(Visitor& v) {
    YardContext& yard = v.yard();
    auto* node = yard.yardNode();
    if (!node) return;
    // Blocks a second share until done() has run, so every way out after this point has to reach
    // it while the layer is alive.
    v.setBusy(true);
    engine::Layer& layer = yard.layer();
    // The popup would otherwise be in a picture taken of the screen; done() shows it again.
    if (auto* popup = layer.getChildByTag(T::kModal)) popup->setVisible(false);
    auto& files = engine::FileUtils::getInstance();
    const std::string path = files.getWritablePath() + kCaptureFile;
    // The capture may finish after the layer is gone. The weak token lets done() notice that
    // before it touches the references to the layer and the visitor.
    std::weak_ptr<const void> alive = layer.lifeToken();
    auto done = [&v, &layer, alive, path](bool ok) {
        if (alive.expired()) return;
        v.setBusy(false);
        // The capture file has the same name each time, so a texture cached under that path would
        // still show an earlier picture.
        engine::Director::getInstance()->getTextureCache()->removeTextureForKey(path);
        if (auto* popup = layer.getChildByTag(T::kModal)) popup->setVisible(true);
        if (!ok) {  // nothing to share: the request stays open
            keys::set(keys::salesCatMode, false);
            keys::flush();
            return;
        }
        std::string image = path;
        if (!anyCatInYard(v.yard())) {
            // An empty yard makes a dull picture: the app's own one goes instead.
            auto& files = engine::FileUtils::getInstance();
            // The app's own picture is copied to the writable folder so that it can be shared by
            // path like the capture. If it cannot be read or written, the capture is sent instead.
            const std::vector<std::uint8_t> data = files.getDataFromFile(kFallbackPicture);
            const std::string copy = files.getWritablePath() + kFallbackPicture;
            if (!data.empty() && files.writeFileAtomically(copy, std::string(data.begin(), data.end())))
                image = copy;
        }
        AppPlatform::shareToNetwork(salesShareText(), 1, image);
    };
    // Picks one colour channel at random; the clear colour below takes four of them, alpha
    // included.
    auto channel = [] { return static_cast<std::uint8_t>(Util::randomBelow(256)); };
    const engine::Color4B clear{channel(), channel(), channel(), channel()};
    // With the extension owned, the yard node itself is captured; otherwise the screen is enough.
    const bool taken = yard.geometry().extensionOwned ? ui::captureNode(node, path, clear, done)
                                                      : ui::captureScreen(&layer, path, clear, done);
    // A capture that did not start goes through the same ending as one that failed: busy is
    // cleared, the popup returns and the share mode is reset.
    if (!taken && !alive.expired()) done(false);
}

void pushSalesTwitter(Visitor& v) {
    if (v.busy()) return;  // one share at a time
    ui::playSound("button.mp3");
    // Stored before the capture starts; a failed capture sets it back to false.
    keys::set(keys::salesCatMode, true);
    keys::flush();
    shareYardPicture(v);
}

} // namespace

// Models 2 and 3 use picture set 2, and other values use set 1.
int tvPictureSet(int tvModel) { return tvModel == 2 || tvModel == 3 ? 2 : 1; }

std::string salesShareText() {
    return std::string("抚摸、投食、玩耍♪招待个性十足的猫咪们！\n") + " #Quillbrook\n";
}

VisitorDescription tvCatDescription() {
    VisitorDescription d;
    d.name = "tvCat";
    d.walk1 = kTvWalk1;
    d.walk2 = kTvWalk2;
    d.walkAnimation = "PRcat";
    d.windowTag = T::kTvCatWindow;
    d.nodeTag = T::kTvCatNode;
    d.windowFrame = kTvWaiting;
    d.arrivalKey = keys::lastTvCatArrival;
    // An arrival under this key less than 10 s ago keeps the visitor outside for now.
    d.blockedBy = {keys::lastArrival};
    d.waitOffset = {-76, 136};
    d.waitScale = 0.6f;
    d.offerScale = 0.6f;
    d.offerFlipped = true;
    d.pictureDrop = 6;
    d.offerPicture = [](int tv) { return frameName("PRpopup_%02d_1.png", tvPictureSet(tv)); };
    d.cryingPicture = [](int tv) { return frameName("PRpopup_%02d_3.png", tvPictureSet(tv)); };
    d.offerText = "一起看动画就有礼物哦。";
    // The offer text gets no tag here, so inYard() goes by this visitor's node alone and not by
    // its popup.
    d.offerTextOffset = {10, -44};
    d.offerQuestion = "要一起看吗？";
    d.cryingText = "真的吗喵！！\n真的不一起看吗喵？";
    d.cryingTextOffset = {10, -44};
    // The same place and scale as in tvCatWaitsToLeave(), so the visitor waits at one spot whether
    // the offer was taken or refused.
    d.leaveOffset = {-58, 136};
    d.leaveScale = 0.64f;
    d.leaveZ = 37;
    d.leaveFrame = kTvWaiting;

    d.mayCome = [](const Visitor& v) {
        // A stamp under 10 characters means it has not happened yet. The yard needs one ordinary
        // arrival first; after that, this visitor's first visit needs neither a waiting time nor a
        // ready video.
        if (keys::get(keys::lastArrival).size() < 10) return false;
        const std::string last = keys::get(keys::lastTvCatArrival);
        if (last.size() < 10) return true;
        if (v.node()) return false;
        if (!AppPlatform::isVideoReady()) return false;
        const int tv = v.yard().geometry().tvModel;
        // Models 1 and 2 wait 2.5 hours, which is 9000 s, and the others 1.5 hours, or 5400 s.
        const double wait = (tv == 1 || tv == 2 ? 2.5 : 1.5) * 3600;
        if (Util::secondsSince(last) <= wait) return false;
        // Even when due, the visitor does not come at each check: with draws from 0 to 28, the
        // values 10 to 28 pass, 19 out of 29.
        return Util::randomBelow(29) > 9;
    };
    d.settle = [](Visitor& v, engine::Vec2) {
        const engine::Size vs = ui::visibleSize();
        const float w = vs.width, h = vs.height;
        // One second is the length of the walk in comeIn(); after it the walking sprite is
        // replaced by a seated one.
        v.yard().later(1.0f, [&v, w, h] {
            auto* yard = v.yard().yardNode();
            if (!yard) return;
            yard->removeChildByTag(T::kTvCatNode);
            const int set = tvPictureSet(v.yard().geometry().tvModel);
            if (auto* cat = ui::sprite(frameName("PRcat_%03d_01.png", set))) {
                cat->setPosition(w / 2 - 76, h / 2 + 136 + (set == 2 ? 15 : 0) + v.yard().geometry().dy);
                yard->addChild(cat, 5, T::kTvCatNode);
                // The frames and the pace depend on the picture set, so the name is left empty to
                // keep this loop out of the animation cache.
                cat->runAction(Visitor::loop("", frameName("PRcat_%03d_01.png", set),
                                             frameName("PRcat_%03d_02.png", set), set == 2 ? 0.5f : 1.0f));
            }
            // Raised only now, so a touch during the walk opens no offer. From here on the visitor
            // no longer counts as waiting outside.
            v.setReadyForOffer(true);
            v.setAtDoor(false);
        });
    };
    d.accept = [](Visitor& v) {
        ui::playSound("button.mp3");
        engine::Layer& layer = v.yard().layer();
        layer.removeChildByTag(T::kModal);
        auto* screen = ModalLayer::create();
        screen->setColor(engine::Color3B::white());
        screen->setOpacity(255);
        // Uses the offer's modal tag, so the code that ends the wait finds and removes this
        // screen.
        layer.addChild(screen, T::kModal, T::kModal);
        auto* notice = engine::Label::createWithSystemFont("动画放映中", "Helvetica", 20);
        notice->setColor(engine::Color3B::black());
        notice->setPosition(screen->getContentSize().width / 2, screen->getContentSize().height / 2);
        screen->addChild(notice);
        // The music pauses only for a video actually shown (the first TV cat
        // comes without one), and comes back at its end or at the timeout.
        const bool video = AppPlatform::isVideoReady();
        // The answer was read once into a constant, so pausing the music here and waiting for the
        // host later cannot disagree.
        if (video) {
            if (keys::get(keys::isSound)) engine::AudioEngine::get().pauseBackgroundMusic();
            AppPlatform::showVideo();
            // However the host reports, the yard stops waiting for the video's end.
            layer.scheduleOnce([&v](float) { v.stopWaitingForHost(); }, 60.0f, "tvMovieTimeout");
        }
        // Runs 5 s after the "yes", with or without a video, and only then starts the wait that
        // update() checks.
        layer.scheduleOnce([&v, video](float) { tvCatWaitsToLeave(v, video); }, 5.0f, "tvCatBye2Waiting");
    };
    d.walkOut = [](Visitor& v, engine::Sprite* cat, engine::Node* door, std::function<void()> done) {
        // Ends 66 to the right of the door's x and 27 below it: the 52 that places the silhouette
        // at the window, plus 14 more.
        const engine::Vec2 target(door->getPositionX() + 52 + 14, door->getPositionY() - 27);
        cat->stopAllActions();
        cat->setSpriteFrame(kTvWalk1);
        cat->setScale(0.6f);
        cat->setFlippedX(true);
        cat->runAction(v.walkLoop());
        cat->runAction(engine::MoveTo::create(0.8f, target));
        cat->runAction(engine::ScaleTo::create(0.8f, 0.4f));
        // Runs beside the walk: hidden at 0.8 s, when the walk ends, then done 0.1 s later. The
        // sprite is removed last, after the callback has run.
        cat->runAction(engine::Sequence::create(engine::DelayTime::create(0.8f), engine::Hide::create(),
                                                engine::DelayTime::create(0.1f), engine::CallFunc::create(done),
                                                engine::RemoveSelf::create()));
    };
    d.reward = [](Visitor& v) {
        ui::playSound("result_succeed.mp3");
        const int tv = v.yard().geometry().tvModel;
        const int r = Util::randomBelow(50);
        // Three quarters of the draw, rounded down: 49 gives 3675 × 0.01 = 36.75, so 36. Silver
        // thus runs from 75 to 111 for model 1 and from 100 to 136 for the others.
        const int base = static_cast<int>(std::floor((r * 75) * 0.01));
        const int silver = base + (tv == 1 ? 75 : 100);
        // Gold is possible with model 4 only, one coin in about a third of the cases.
        const int gold = tv == 4 && Util::randomBelow(3) == 0 ? 1 : 0;
        // Added to the balances as they are when stored, so a payment made in
        // the meantime is kept.
        v.yard().later(1.5f, [&v, silver, gold] { v.hooks().pay(silver, gold); });
        // The payment is scheduled already, so if the popup cannot be built, the player misses the
        // picture but not the coins.
        auto* panel = thanksPanel(v, "PRpopup_01_2.png", 6, "\"谢谢喵♪\"");
        if (!panel) return;
        const engine::Size ps = panel->getContentSize();
        const float rowY = ps.height / 2 + 10;
        // The icon hangs by its left edge and the amount by its right, so a longer number grows
        // towards the icon and the right edge stays in line.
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
        thanksEnd(v, panel);
    };
    return d;
}

VisitorDescription salesCatDescription() {
    VisitorDescription d;
    d.name = "salesCat";
    d.walk1 = kSalesWalk1;
    d.walk2 = kSalesWalk2;
    d.walkAnimation = "Salescat";
    d.windowTag = T::kSalesCatWindow;
    d.nodeTag = T::kSalesCatNode;
    d.windowFrame = kSalesStand1;
    d.arrivalKey = keys::lastSalesCatArrival;
    // Either of the two other arrivals less than 10 s ago holds this visitor back.
    d.blockedBy = {keys::lastArrival, keys::lastTvCatArrival};
    d.waitOffset = {76, 146};
    d.waitScale = 0.54f;
    d.walksInFlipped = true;
    d.offerScale = 0.54f;
    d.panelAfterWalk = true;
    d.pictureDrop = 2;
    d.signTag = T::kSalesSign;
    d.offerPicture = [](int) { return std::string("eigyoupop_1.png"); };
    d.cryingPicture = [](int) { return std::string("eigyoupop_3.png"); };
    d.offerText = "我是Quillbrook的宣传员营业喵，想请你帮忙宣传一下喵。";
    d.offerTextOffset = {6, -34};
    // The tags let accept find and change these two texts in the open popup, and let inYard()
    // recognise the popup once the visitor's node has gone.
    d.offerTextTag = T::kSalesText;
    d.offerQuestion = "要帮忙宣传吗？";
    d.offerQuestionTag = T::kSalesQuestion;
    d.cryingText = "会送你金小判当谢礼的喵。这样也不肯帮忙吗喵？";
    d.cryingTextOffset = {6, -36};
    d.leaveOffset = {76, 146};
    d.leaveScale = 0.54f;
    d.leaveZ = 4;
    d.leaveFrame = kSalesStand1;

    d.mayCome = [](const Visitor& v) {
        // Comes last in line: both other kinds of arrival must have happened at least once.
        if (keys::get(keys::lastArrival).size() < 10 || keys::get(keys::lastTvCatArrival).size() < 10) return false;
        if (v.node()) return false;
        const std::string last = keys::get(keys::lastSalesCatArrival);
        if (last.size() < 10) return true;
        // 172800 s are 48 hours since the last visit; the first visit needs no wait.
        return Util::secondsSince(last) > 172800;
    };
    d.settle = [](Visitor& v, engine::Vec2 spot) {
        // Runs on the layer and not on the visitor's sprite, because that sprite is removed on the
        // way and would take its own actions with it.
        v.yard().layer().runAction(engine::Sequence::create(
            engine::DelayTime::create(1.0f), engine::CallFunc::create([&v, spot] {
                auto* yard = v.yard().yardNode();
                if (!yard) return;
                yard->removeChildByTag(T::kSalesCatNode);
                if (auto* cat = ui::sprite(kSalesStand1)) {
                    cat->setPosition(spot);
                    cat->setScale(0.54f);
                    yard->addChild(cat, 4, T::kSalesCatNode);
                    cat->runAction(Visitor::loop("", kSalesStand1, kSalesStand2, 1.0f));
                }
            }),
            engine::DelayTime::create(0.5f), engine::CallFunc::create([&v, spot] {
                if (auto* yard = v.yard().yardNode()) {
                    yard->removeChildByTag(T::kSalesSign);
                    if (auto* sign = ui::sprite("eigyou_03.png")) {
                        sign->setScale(0.54f);
                        addAt(yard, sign, {spot.x, spot.y - 26 + v.yard().geometry().dy}, 4, T::kSalesSign);
                    }
                }
                // The visitor is ready once the sign has had its turn, 1.5 s after the walk began;
                // touches before that open no offer.
                v.setReadyForOffer(true);
                v.setAtDoor(false);
            })));
    };
    // Turns the open offer into a second question in place: new texts and a new menu in the same
    // panel. The reward is not marked as due here, so sharing has to report its success elsewhere.
    d.accept = [](Visitor& v) {
        auto* panel = panelOf(v.yard().layer(), T::kModal, T::kVisitorPanel);
        if (!panel) return;
        ui::playSound("button.mp3");
        if (auto* l = panel->getChildByTag<engine::Label>(T::kSalesText))
            l->setString("谢谢喵♪在社交网站上帮忙宣传的话，会送你金小判当谢礼喵。");
        if (auto* l = panel->getChildByTag<engine::Label>(T::kSalesQuestion)) l->setString("要分享吗？");
        engine::Vec2 at = v.origin();
        at.y += -115 + v.yard().geometry().dy / 2;
        // The position is taken before the old menu is removed. Without an old menu, the fallback
        // is the place where showOffer() puts its buttons.
        if (auto* old = panel->getChildByTag(T::kVisitorMenu)) at = old->getPosition();
        panel->removeChildByTag(T::kVisitorMenu);
        auto* share = ui::button("buttonA_01.png", [&v](engine::Ref*) { pushSalesTwitter(v); }, T::kVisitorYes);
        // "No" goes through the same path as on the first question and opens the crying popup.
        auto* no = ui::button("buttonA_02.png", [&v](engine::Ref* s) { v.answerOffer(s); }, T::kVisitorNo);
        if (!share || !no) return;
        auto* menu = engine::Menu::create(share, no);
        menu->alignItemsHorizontallyWithPadding(10);
        addAt(panel, menu, at, 61, T::kVisitorMenu);
        ui::backPresses(panel, no);
    };
    d.walkOut = [](Visitor& v, engine::Sprite* cat, engine::Node* door, std::function<void()> done) {
        const float x = door->getPositionX() + 52, y = door->getPositionY() - 27;
        cat->stopAllActions();
        cat->setSpriteFrame(kSalesWalk1);
        cat->setScale(0.6f);
        cat->setFlippedX(false);
        cat->runAction(v.walkLoop());
        engine::RefPtr<engine::Sprite> keep(cat);
        // The walk has two legs: 0.6 s to the door, then a turn and 0.2 s behind it, shrinking to
        // 0.44 and then 0.4. Together they last 0.8 s, the delay before the sprite is hidden
        // below, so the two must change together.
        cat->runAction(engine::Sequence::create(
            engine::Spawn::create(engine::MoveTo::create(0.6f, {x, y - 8}), engine::ScaleTo::create(0.6f, 0.44f)),
            engine::CallFunc::create([keep] { keep->setFlippedX(true); }),
            engine::Spawn::create(engine::MoveTo::create(0.2f, {x + 20, y - 8}),
                                  engine::ScaleTo::create(0.2f, 0.4f))));
        cat->runAction(engine::Sequence::create(engine::DelayTime::create(0.8f), engine::Hide::create(),
                                                engine::DelayTime::create(0.1f), engine::CallFunc::create(done),
                                                engine::RemoveSelf::create()));
    };
    d.reward = [](Visitor& v) {
        ui::playSound("result_succeed.mp3");
        // One or two gold coins; no silver is paid for this visitor.
        const int gift = 1 + Util::randomBelow(2);
        // Added to the balance as it is when stored, so a payment made in the
        // meantime is kept.
        v.yard().later(1.5f, [&v, gift] { v.hooks().pay(0, gift); });
        // As the payment is already on its way, a missing panel affects just the thank-you.
        auto* panel = thanksPanel(v, "eigyoupop_2.png", 2, "\"感谢帮助喵♪\"");
        if (!panel) return;
        const engine::Size ps = panel->getContentSize();
        if (auto* k = ui::sprite("koban02.png")) {
            k->setAnchorPoint({0, 0.5f});
            addAt(panel, k, {ps.width / 2 - 22, ps.height / 2 + 10}, 21);
        }
        auto* n = text(std::to_string(gift) + "枚", 14, engine::Color3B::black());
        n->setAnchorPoint({1, 0.5f});
        addAt(panel, n, {ps.width / 2 + 20, ps.height / 2 + 10}, 21);
        thanksEnd(v, panel);
    };
    return d;
}
