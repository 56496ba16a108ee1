/*
 * Shows a title and message in a box over the running scene, closed by its OK button. init
 * measures the message and picks a small box or a tall one that splits the text into pages. Both
 * share the title and OK row, and the tall box changes page by replacing the text of one label.
 */
#include "screens/NoticeLayer.h"

#include <algorithm>

#include "boot/BackKeyClaim.h"
#include "engine/Director.h"
#include "engine/FontMetrics.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

// Removes an earlier notice first, so a new one replaces it rather than stacking on top. Without a
// running scene the message is dropped.
void NoticeLayer::showOverRunningScene(const std::string& title, const std::string& message) {
    auto* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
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
    // Measured with the same size and wrap width that buildShort gives its label, so the two need
    // to change together. A height of exactly 58 still fits the small box.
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
    m->setPosition(kShortW / 2, 75);
    panel->addChild(m, 0, kText);
}

// Used by both boxes, which pass their own heights. The OK handler removes the layer as its last
// step, because the layer may not outlive that call.
void NoticeLayer::addTitleAndOk(engine::Node* panel, float centreX, float titleY, float okY) {
    auto* t = ui::label(title_, 16, kTitleColour);
    t->setPosition(centreX, titleY);
    panel->addChild(t);
    auto* ok = ui::textButton("OK", kOkColour, [this](engine::Ref*) {
        ui::playSound("button.mp3");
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
    // A line height of 15 gives 324 / 15 = 21 whole lines. The inner bound prevents division by
    // zero, and the outer one keeps at least one line per page.
    const std::size_t perPage =
        std::max<std::size_t>(1, static_cast<std::size_t>(kTallTextHeight / std::max(layout.lineHeight, 1.0f)));
    std::string page;
    std::size_t lines = 0;
    for (const auto& line : layout.lines) {
        if (lines == 0 && line.text.empty()) continue;  // no page starts with a gap
        page += (lines > 0 ? "\n" : "") + line.text;
        if (++lines == perPage) {
            pages_.push_back(page);
            page.clear();
            lines = 0;
        }
    }
    // Adds the last, partly filled page. A message ending exactly at a page's end gets no blank
    // page after it, while one with only empty lines still gets a single empty page.
    if (lines > 0 || pages_.empty()) pages_.push_back(page);

    const engine::Size vs = ui::visibleSize();
    auto* panel = engine::LayerColor::create(kPaper, kTallW, kTallH);
    panel->setPosition(vs.width / 2 - kTallW / 2, vs.height / 2 - kTallH / 2);
    addChild(panel, 1, kPanel);
    addTitleAndOk(panel, kTallW / 2, kTallH - 24, 32);
    auto* text = ui::label("", kTallSize, kTextColour, {0, 1}, engine::TextHAlignment::Left);
    // Uses the wrap width of the layout above, so the label keeps the line breaks the pages were
    // counted with.
    text->setWidth(kTallWrap);
    text->setPosition((kTallW - kTallWrap) / 2, kTallTop);
    panel->addChild(text, 0, kText);
    // A single page needs neither arrows nor a counter; showPage copes with the counter's absence.
    if (pageCount() > 1) {
        // The handlers step without checking the ends, because showPage limits the number: going
        // back from the first page shows it again.
        auto* previous = ui::textButton("◀", kPageColour, [this](engine::Ref*) {
            ui::playSound("button.mp3");
            showPage(page_ - 1);
        }, 44);
        previous->setTag(kPreviousPage);
        auto* next = ui::textButton("▶", kPageColour, [this](engine::Ref*) {
            ui::playSound("button.mp3");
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
    // Comes last because the labels were created empty, and showPage finds them through the panel
    // by tag.
    showPage(0);
}

// n counts from 0 and the counter from 1, so page 0 of three reads "1/3". The early return matters
// because std::clamp needs an upper bound no lower than 0.
void NoticeLayer::showPage(int n) {
    if (pages_.empty()) return;
    page_ = std::clamp(n, 0, pageCount() - 1);
    auto* panel = getChildByTag(kPanel);
    if (!panel) return;
    if (auto* text = panel->getChildByTag<engine::Label>(kText)) text->setString(pages_[static_cast<std::size_t>(page_)]);
    if (auto* count = panel->getChildByTag<engine::Label>(kPageLabel))
        count->setString(std::to_string(page_ + 1) + "/" + std::to_string(pageCount()));
}
