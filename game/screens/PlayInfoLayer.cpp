/*
 * Reads help topics from a comma-separated file, lists them as picture buttons and opens one at a
 * time in a popup. Topic numbers run from 0 without gaps and double as button tags, so a list
 * button and a popup arrow both tell pushTopicBtn which topic to open. While a popup is open,
 * topicOpen_ stops the list from paging and the list menu is disabled; pushTopicCloseBtn undoes
 * both. Each change of page or topic removes the old nodes by tag and builds new ones.
 */
#include "screens/PlayInfoLayer.h"

#include <vector>

#include "data/Util.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {

int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : engine::Node::INVALID_TAG;
}

// An arrow "sankaku01.png" in a menu of its own at p; the previous arrows point left.
engine::Menu* arrow(bool previous, int tag, engine::Vec2 p, engine::MenuItem::Callback callback) {
    auto* menu = ui::arrow(tag, previous, std::move(callback));
    if (menu) menu->setPosition(p);
    return menu;
}

// Sets the menu and each of its items. A missing menu is normal, as the first and last list pages
// lack an arrow.
void setArrowOpacity(engine::Node* layer, int menuTag, std::uint8_t opacity) {
    auto* menu = layer->getChildByTag(menuTag);
    if (!menu) return;
    menu->setOpacity(opacity);
    for (const auto& child : menu->getChildren()) child->setOpacity(opacity);
}

} // namespace

std::map<int, PlayInfoLayer::Topic> PlayInfoLayer::readTopics(
    const std::string& fileText, const std::function<bool(const std::string&)>& pictureExists) {
    std::map<int, Topic> topics;
    // Lines are cut at the carriage return, so the file needs CR or CR LF line ends. With line
    // feeds alone the whole text would be a single line, which the loop skips as the header.
    const std::vector<std::string> lines = Util::split(fileText, '\r');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        // A line feed after the carriage return (CR LF files) opens the next line.
        if (!line.empty() && line.front() == '\n') line.erase(0, 1);
        if (line.empty()) continue;
        const std::vector<std::string> f = Util::split(line, ',');
        // Column 0 is not used; columns 1, 2 and 3 are picture, title and text. A short line
        // leaves the rest empty and is dropped by the check below.
        Topic t;
        if (f.size() > 1) t.frame = f[1];
        if (f.size() > 2) t.title = f[2];
        if (f.size() > 3) t.text = f[3];
        if (t.frame.empty() || t.title.empty() || t.text.empty()) continue;
        if (pictureExists && !pictureExists(t.frame)) continue;
        // The key is the count before the insertion, so kept topics are numbered 0, 1, 2 even when
        // lines between them were dropped. The paging and the popup arrows rely on there being no
        // gaps.
        topics[static_cast<int>(topics.size())] = t;
    }
    return topics;
}

bool PlayInfoLayer::init() {
    setColor(engine::Color3B::black());
    setOpacity(100);
    setContentSize(ui::visibleSize());
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims each touch that gets here, and with swallowing on it does not reach
    // listeners behind this layer.
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
        touchStart_ = t->getLocation();
        return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    auto* frames = engine::Director::getInstance()->getSpriteFrameCache();
    // A picture counts as present only if the sprite frame cache already knows it, so the frames
    // must be loaded before this layer is created; otherwise their topics are left out.
    setTopics(readTopics(engine::FileUtils::getInstance().getStringFromFile("playinfo.csv"),
                         [frames](const std::string& name) { return frames->getSpriteFrameByName(name) != nullptr; }));
    return true;
}

void PlayInfoLayer::setTopics(const std::map<int, Topic>& topics) {
    frames_.clear();
    titles_.clear();
    texts_.clear();
    for (const auto& [k, t] : topics) {
        frames_[k] = t.frame;
        titles_[k] = t.title;
        texts_[k] = t.text;
    }
    // Closing comes before showList, which returns at once while topicOpen_ is set and would leave
    // the old buttons in place.
    pushTopicCloseBtn(nullptr);
    page_ = 0;
    showList(nullptr);
}

void PlayInfoLayer::showList(engine::Ref* sender) {
    if (topicOpen_) return;
    ui::playSound("button.mp3");
    // Read before the arrow menus are removed below, since the sender may be one of those arrows.
    // A null sender just draws the current page.
    const int tag = tagOf(sender);
    const int n = topicCount();
    // Neither step can leave the list. With 12 topics, page 1 may go on since 10 < 12, but page 2
    // may not since 15 is not below 12.
    if (tag == kPrev && page_ > 0) --page_;
    else if (tag == kNext && (page_ + 1) * kPerPage < n) ++page_;

    for (int t : {kList, kPrevMenu, kNextMenu}) removeChildByTag(t);
    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    std::vector<engine::MenuItem*> items;
    // The tag is the topic's number in the whole list, not its place on the page: page 1 holds
    // tags 5 to 9.
    for (int k = page_ * kPerPage; k < n && k < (page_ + 1) * kPerPage; ++k)
        if (auto* item = ui::button(frames_[k], [this](engine::Ref* s) { pushTopicBtn(s); }, k)) items.push_back(item);
    if (!items.empty()) {
        auto* list = engine::Menu::createWithArray(items);
        list->alignItemsVerticallyWithPadding(10);
        list->setPosition(w / 2, h / 2);
        addChild(list, 10, kList);
    }
    auto page = [this](engine::Ref* s) { showList(s); };
    if (page_ > 0)
        if (auto* m = arrow(true, kPrev, {30, h / 2 + 18}, page)) addChild(m, 20, kPrevMenu);
    if ((page_ + 1) * kPerPage < n)
        if (auto* m = arrow(false, kNext, {w - 30, h / 2 + 18}, page)) addChild(m, 20, kNextMenu);
}

void PlayInfoLayer::pushTopicBtn(engine::Ref* sender) {
    // A popup arrow is itself removed a few lines down, so its tag is taken first. Anything
    // outside 0 to n - 1 is ignored, which keeps the map lookups below from adding empty entries.
    const int index = tagOf(sender);
    const int n = topicCount();
    if (index < 0 || index >= n) return;
    ui::playSound("button.mp3");
    topicOpen_ = true;
    // Stepping with the popup arrows comes through here with a popup already open, so the old one
    // is cleared first.
    for (int t : {kPopup, kPopupPrevMenu, kPopupNextMenu}) removeChildByTag(t);

    const engine::Size vs = ui::visibleSize();
    const float w = vs.width, h = vs.height;
    if (auto* frame = ui::sprite("popup004.png")) {
        frame->setPosition(w / 2, h / 2 + 18);
        addChild(frame, 30, kPopup);
        const engine::Size fs = frame->getContentSize();
        auto* title = engine::Label::createWithSystemFont("【" + titles_[index] + "】", "Helvetica-Bold", 14);
        title->setColor(engine::Color3B::black());
        title->setPosition(fs.width / 2, fs.height - 40);
        frame->addChild(title, 1);
        // Works on a copy, so the stored text keeps its slashes; in the help file a slash marks a
        // line break.
        std::string body = texts_[index];
        for (char& c : body)
            if (c == '/') c = '\n';
        // The width is fixed at 180 and the height left open, so the text wraps. The anchor at the
        // top edge makes longer text grow downwards from below the title.
        auto* text = engine::Label::createWithSystemFont(body, "Helvetica", 11, engine::Size(180, 0));
        text->setColor(engine::Color3B::black());
        text->setAnchorPoint({0.5f, 1.0f});
        text->setPosition(fs.width / 2, fs.height - 60);
        frame->addChild(text, 1);
        if (auto* guide = ui::sprite("owner.png")) {
            guide->setAnchorPoint({1.0f, 0.0f});
            guide->setPosition(fs.width - 10, 10);
            frame->addChild(guide, 1);
        }
        if (auto* close = ui::button("closebutton.png", [this](engine::Ref* s) { pushTopicCloseBtn(s); })) {
            auto* menu = engine::Menu::create(close);
            menu->setPosition(fs.width - 20, fs.height - 20);
            frame->addChild(menu, 2);
            ui::backPresses(frame, close);
        }
    }
    auto step = [this](engine::Ref* s) { pushTopicBtn(s); };
    // Each arrow carries the number of the topic it leads to. With 3 topics, topic 1 gets arrows
    // tagged 0 and 2, while topic 0 has no left arrow and topic 2 no right one.
    if (index > 0)
        if (auto* m = arrow(true, index - 1, {30, h / 2 + 18}, step)) addChild(m, 31, kPopupPrevMenu);
    if (index < n - 1)
        if (auto* m = arrow(false, index + 1, {w - 30, h / 2 + 18}, step)) addChild(m, 31, kPopupNextMenu);
    // The list arrows stay under the popup's arrows at the same spots, so they are dimmed and not
    // removed.
    setArrowOpacity(this, kPrevMenu, 100);
    setArrowOpacity(this, kNextMenu, 100);
    // The topic buttons lie under the popup: a tap through it must not open another topic.
    if (auto* list = getChildByTag<engine::Menu>(kList)) list->setEnabled(false);
}

// Also works with no popup open, as setTopics uses it to reset the state; removals and lookups
// that find nothing are skipped.
void PlayInfoLayer::pushTopicCloseBtn(engine::Ref*) {
    for (int t : {kPopup, kPopupPrevMenu, kPopupNextMenu}) removeChildByTag(t);
    setArrowOpacity(this, kPrevMenu, 255);
    setArrowOpacity(this, kNextMenu, 255);
    if (auto* list = getChildByTag<engine::Menu>(kList)) list->setEnabled(true);
    topicOpen_ = false;
}
