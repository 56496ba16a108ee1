// The two dialogs the desktop shows in place of a phone's system screens.
#include <algorithm>

#include "AppPlatform.h"
#include "BackKey.h"
#include "BackKeyClaim.h"
#include "NativeCallbacks.h"
#include "ShareDialogLayer.h"
#include "TextPages.h"
#include "Ui.h"
#include "VideoStandInLayer.h"
#include "NoticeLayer.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/FileUtils.h"
#include "engine/FontMetrics.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace {

// A text button drawn from plain shapes, so it needs no picture.
engine::MenuItemSprite* textButton(const std::string& text, engine::Color4B fill, engine::MenuItem::Callback cb,
                                   float width = 96) {
    // Builds a fresh box for each state, since a node can have only one parent. With an opaque
    // fill the pressed box gets 255 * 150 / 255 = 150, which makes it fainter than the normal one.
    auto make = [&](std::uint8_t opacity) {
        auto* box = engine::LayerColor::create(fill, width, 34);
        box->setOpacity(static_cast<std::uint8_t>(fill.a * opacity / 255));
        auto* l = ui::label(text, 15, engine::Color3B(255, 255, 255));
        l->setPosition(width / 2, 17);
        box->addChild(l);
        return box;
    };
    return engine::MenuItemSprite::create(make(255), make(150), std::move(cb));
}

// Null while no scene is running, which is why the callers test it.
engine::Node* runningScene() { return engine::Director::getInstance()->getRunningScene(); }

} // namespace

// ---- share dialog

void ShareDialogLayer::showOverRunningScene(const std::string& text, const std::string& network,
                                            const std::string& imagePath) {
    auto* scene = runningScene();
    auto* dialog = create(text, network, imagePath);
    if (!scene || !dialog) {
        // A dialog that cannot be shown is reported just as pushCancel reports it, so the share
        // still gets an answer.
        NativeCallbacks::outSNS();
        return;
    }
    // An earlier share dialog goes first, so two never lie on top of each other.
    scene->removeChildByTag(kTag);
    scene->addChild(dialog, kTag, kTag);
}

bool ShareDialogLayer::init() {
    const engine::Size vs = ui::visibleSize();
    setColor(engine::Color3B(0, 0, 0));
    setOpacity(150);
    setContentSize(vs);
    ui::swallowTouches(this);

    auto* panel = engine::LayerColor::create(engine::Color4B(255, 250, 240, 255), 270, 330);
    panel->setPosition(vs.width / 2 - 135, vs.height / 2 - 165);
    addChild(panel, 1);
    auto* title = ui::label("分享到 " + AppPlatform::snsDisplayName(network_), 16, engine::Color3B(90, 60, 40));
    title->setPosition(135, 305);
    panel->addChild(title);
    if (!imagePath_.empty() && engine::FileUtils::getInstance().isFileExist(imagePath_)) {
        if (auto* picture = engine::Sprite::create(imagePath_)) {
            const engine::Size s = picture->getContentSize();
            // The tighter side decides: a 300 x 600 picture gives 0.8 and 0.25, so it is drawn at
            // 0.25. The inner max avoids a division by zero for an empty size, and the cap of 1
            // below keeps small pictures from being enlarged.
            const float fit = std::min(240 / std::max(s.width, 1.0f), 150 / std::max(s.height, 1.0f));
            picture->setScale(std::min(fit, 1.0f));
            picture->setPosition(135, 205);
            panel->addChild(picture);
        }
    }
    auto* body = ui::label(text_, 12, engine::Color3B(60, 40, 30));
    body->setWidth(240);
    body->setPosition(135, 95);
    panel->addChild(body);
    auto* share = textButton("分享", engine::Color4B(230, 120, 90, 255), [this](engine::Ref*) { pushShare(); });
    auto* cancel = textButton("取消", engine::Color4B(150, 150, 150, 255), [this](engine::Ref*) { pushCancel(); });
    auto* menu = engine::Menu::create(share, cancel);
    menu->alignItemsHorizontallyWithPadding(16);
    menu->setPosition(135, 30);
    panel->addChild(menu);
    // The back key acts as the cancel button, so leaving that way also runs pushCancel and reports
    // outSNS.
    ui::backPresses(this, cancel);
    ui::claimBackKey(this);
    return true;
}

// done_ is shared with pushCancel and set before anything else, so two quick taps, even on
// different buttons, report a single result. Removal comes last because it may destroy the dialog.
void ShareDialogLayer::pushShare() {
    if (done_) return;
    done_ = true;
    ui::playSe("button.mp3");
    NativeCallbacks::moveSNS();
    removeFromParent();
}

void ShareDialogLayer::pushCancel() {
    if (done_) return;
    done_ = true;
    ui::playSe("cancel.mp3");
    NativeCallbacks::outSNS();
    removeFromParent();
}

// ---- rewarded video stand-in

void VideoStandInLayer::showOverRunningScene(std::function<void()> onWatched) {
    auto* scene = runningScene();
    // Without a scene no video is shown and onWatched is not called, so no reward follows.
    if (!scene) return;
    scene->removeChildByTag(kTag);
    if (auto* layer = create(std::move(onWatched))) scene->addChild(layer, kTag, kTag);
}

bool VideoStandInLayer::init() {
    const engine::Size vs = ui::visibleSize();
    setColor(engine::Color3B(20, 20, 30));
    setOpacity(255);
    setContentSize(vs);
    ui::swallowTouches(this);
    auto* title = ui::label("广告视频", 20, engine::Color3B(255, 255, 255));
    title->setPosition(vs.width / 2, vs.height / 2 + 40);
    addChild(title, 1);
    auto* note = ui::label("看到最后即可获得奖励", 12, engine::Color3B(200, 200, 210));
    note->setPosition(vs.width / 2, vs.height / 2 + 10);
    addChild(note, 1);
    auto* count = ui::label(std::to_string(left_), 36, engine::Color3B(255, 220, 120));
    count->setPosition(vs.width / 2, vs.height / 2 - 40);
    // The tag 1 is how tick finds this label again.
    addChild(count, 1, 1);
    schedule([this](float) { tick(); }, 1.0f, "countdown");
    // Watched to the end, as a phone's video: the key neither skips it nor
    // reaches the screen under it.
    ui::backIgnored(this);
    ui::claimBackKey(this);
    return true;
}

// Runs once a second. With left_ at 3 the label goes to 2, 1 and 0, and the third call ends the
// video.
void VideoStandInLayer::tick() {
    --left_;
    if (auto* count = getChildByTag<engine::Label>(1)) count->setString(std::to_string(std::max(left_, 0)));
    if (left_ > 0) return;
    unschedule("countdown");
    // The callback is moved out first because removeFromParent may destroy the layer and
    // onWatched_ with it. It then runs from the local copy with the layer already off the scene,
    // and no member may be touched after that.
    auto watched = std::move(onWatched_);
    removeFromParent();
    if (watched) watched();
}

// ---- ordinary message box

void NoticeLayer::showOverRunningScene(const std::string& title, const std::string& message) {
    auto* scene = runningScene();
    if (!scene) return;
    // A new notice replaces the one still showing; they do not queue.
    scene->removeChildByTag(kTag);
    if (auto* layer = create(title, message)) scene->addChild(layer, kTag, kTag);
}

namespace {

const engine::Color4B kPaper(255, 250, 240, 255);
const engine::Color3B kTitleColour(90, 60, 40), kTextColour(60, 40, 30);
const engine::Color4B kOkColour(230, 120, 90, 255), kPageColour(150, 150, 150, 255);

// The small box: its message in the space between the title and OK.
constexpr float kShortW = 240, kShortH = 140, kShortWrap = 220, kShortTextHeight = 58, kShortSize = 13;
// The tall box for long texts: a page of text, then the page row, then OK.
constexpr float kTallW = 290, kTallH = 470, kTallWrap = 260, kTallTop = 424, kTallTextHeight = 324, kTallSize = 12;

} // namespace

bool NoticeLayer::init() {
    const engine::Size vs = ui::visibleSize();
    setColor(engine::Color3B(0, 0, 0));
    setOpacity(100);
    setContentSize(vs);
    ui::swallowTouches(this);
    ui::claimBackKey(this);
    const auto& metrics = engine::Director::getInstance()->getFontMetrics();
    // Measures the message with the size and wrap width that buildShort gives its label, and these
    // must stay the same in both places. If a line were 16 high, three lines (48) would fit the
    // small box and four (64) would go to the paged one.
    if (metrics.layout(message_, "Helvetica", kShortSize, kShortWrap).size.height <= kShortTextHeight) buildShort();
    else buildPaged();
    return true;
}

void NoticeLayer::buildShort() {
    const engine::Size vs = ui::visibleSize();
    auto* panel = engine::LayerColor::create(kPaper, kShortW, kShortH);
    panel->setPosition(vs.width / 2 - kShortW / 2, vs.height / 2 - kShortH / 2);
    addChild(panel, 1, kPanel);
    addTitleAndOk(panel, kShortW / 2, 115, 28);
    auto* m = ui::label(message_, kShortSize, kTextColour);
    m->setWidth(kShortWrap);
    // Centred at 75, a text of the full 58 points reaches from 46 to 104, which leaves it between
    // the OK button (up to 45) and the title at 115.
    m->setPosition(kShortW / 2, 75);
    panel->addChild(m, 0, kText);
}

// Shared by both boxes. Positions are in the panel's own coordinates, and the back key is tied to
// OK here, so either box can be closed with it.
void NoticeLayer::addTitleAndOk(engine::Node* panel, float centreX, float titleY, float okY) {
    auto* t = ui::label(title_, 16, kTitleColour);
    t->setPosition(centreX, titleY);
    panel->addChild(t);
    auto* ok = textButton("OK", kOkColour, [this](engine::Ref*) {
        ui::playSe("button.mp3");
        removeFromParent();
    });
    auto* menu = engine::Menu::create(ok);
    menu->setPosition(centreX, okY);
    panel->addChild(menu, 0, kOkMenu);
    ui::backPresses(this, ok);
}

void NoticeLayer::buildPaged() {
    // The lines as the label will break them, a page's worth at a time.
    const auto layout = engine::Director::getInstance()->getFontMetrics().layout(message_, "Helvetica", kTallSize,
                                                                                 kTallWrap);
    // Whole lines only: at a line height of 15, 324 / 15 = 21.6 gives 21 lines. The inner max
    // guards against a zero line height, the outer one against a page of no lines.
    const std::size_t perPage =
        std::max<std::size_t>(1, static_cast<std::size_t>(kTallTextHeight / std::max(layout.lineHeight, 1.0f)));
    std::vector<std::string> lines;
    for (const auto& line : layout.lines) lines.push_back(line.text);
    pages_ = ui::textPages(lines, perPage);

    const engine::Size vs = ui::visibleSize();
    auto* panel = engine::LayerColor::create(kPaper, kTallW, kTallH);
    panel->setPosition(vs.width / 2 - kTallW / 2, vs.height / 2 - kTallH / 2);
    addChild(panel, 1, kPanel);
    addTitleAndOk(panel, kTallW / 2, kTallH - 24, 32);
    // Anchored at its top left, so the first line stays in place however few lines a page has. A
    // full page runs from 424 down to 100, just above the page buttons, which reach up to 99.
    auto* text = ui::label("", kTallSize, kTextColour, {0, 1}, engine::TextHAlignment::Left);
    text->setWidth(kTallWrap);
    text->setPosition((kTallW - kTallWrap) / 2, kTallTop);
    panel->addChild(text, 0, kText);
    // A text too tall for the small box may still fit on one tall page, and then there are no
    // arrows and no counter.
    if (pageCount() > 1) {
        auto* previous = textButton("◀", kPageColour, [this](engine::Ref*) {
            ui::playSe("button.mp3");
            // May ask for page -1, or for one past the end in the other button; showPage clamps
            // both, so the end page is simply drawn again.
            showPage(page_ - 1);
        }, 44);
        previous->setTag(kPreviousPage);
        auto* next = textButton("▶", kPageColour, [this](engine::Ref*) {
            ui::playSe("button.mp3");
            showPage(page_ + 1);
        }, 44);
        next->setTag(kNextPage);
        auto* row = engine::Menu::create(previous, next);
        row->alignItemsHorizontallyWithPadding(56);
        row->setPosition(kTallW / 2, 82);
        panel->addChild(row, 0, kPageMenu);
        auto* count = ui::label("", 13, kTitleColour);
        count->setPosition(kTallW / 2, 82);
        panel->addChild(count, 0, kPageLabel);
    }
    // Has to follow the addChild calls, because showPage finds the text and the counter by their
    // tags on the panel.
    showPage(0);
}

void NoticeLayer::showPage(int n) {
    if (pages_.empty()) return;
    // With three pages, -1 becomes 0 and 3 becomes 2. The empty check above is needed because the
    // upper bound would otherwise be -1, below the lower one.
    page_ = std::clamp(n, 0, pageCount() - 1);
    auto* panel = getChildByTag(kPanel);
    if (!panel) return;
    if (auto* text = panel->getChildByTag<engine::Label>(kText)) text->setString(pages_[static_cast<std::size_t>(page_)]);
    if (auto* count = panel->getChildByTag<engine::Label>(kPageLabel))
        count->setString(std::to_string(page_ + 1) + "/" + std::to_string(pageCount()));
}
