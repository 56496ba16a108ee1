#pragma once
// The how-to-play screen: help topics from "playinfo.csv" as picture
// buttons, five to a page, each opening a popup with its title and text.
// Arrows page through the list and, inside the popup, step to the
// neighbouring topic.
#include <functional>
#include <map>
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"

class PlayInfoLayer : public engine::LayerColor {
public:
    static constexpr int kPerPage = 5;
    static constexpr int kList = 4030;
    static constexpr int kPrev = 4000, kPrevMenu = 4010, kNext = 4001, kNextMenu = 4011;
    static constexpr int kPopup = 2100;
    static constexpr int kPopupPrevMenu = 5000, kPopupNextMenu = 5001;

    struct Topic {
        std::string frame, title, text;
    };

    static PlayInfoLayer* create() { return engine::makeRef<PlayInfoLayer>(); }
    const char* className() const override { return "PlayInfoLayer"; }

    // The topics of a help file's text (header line skipped, blank lines
    // ignored), numbered from 0. A topic without a title, a text or a picture
    // (a name, and one pictureExists knows when given) is left out here, once,
    // so the count, the buttons and the popup's arrows agree.
    static std::map<int, Topic> readTopics(const std::string& fileText,
                                           const std::function<bool(const std::string&)>& pictureExists = {});
    // Replaces the topics (tests; the layer reads the file when created) and shows page 0.
    void setTopics(const std::map<int, Topic>& topics);

    // Builds the list, or pages it for the arrows 4000 / 4001.
    void showList(engine::Ref* sender);
    // Opens the topic whose index is the sender's tag.
    void pushTopicBtn(engine::Ref* sender);
    void pushTopicCloseBtn(engine::Ref* sender);

    int page() const { return page_; }
    bool topicOpen() const { return topicOpen_; }
    int topicCount() const { return static_cast<int>(frames_.size()); }

protected:
    PlayInfoLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    std::map<int, std::string> frames_, titles_, texts_;
    int page_ = 0;
    bool topicOpen_ = false;
    engine::Vec2 touchStart_;
};
