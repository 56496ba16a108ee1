#pragma once
// The desktop's ordinary message box: a title, a message and OK. A message
// too long for the small box (a web page's text) gets a tall box that shows
// it a page at a time, with arrows and "page/pages" between them.
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Ref.h"

class NoticeLayer : public engine::LayerColor {
public:
    static constexpr int kTag = 50002;
    // Nodes inside the panel.
    static constexpr int kPanel = 1;
    static constexpr int kText = 2;
    static constexpr int kPageLabel = 3;
    static constexpr int kPageMenu = 4;
    static constexpr int kPreviousPage = 5;
    static constexpr int kNextPage = 6;
    static constexpr int kOkMenu = 7;

    static NoticeLayer* create(const std::string& title, const std::string& message) {
        return engine::makeRef<NoticeLayer>(title, message);
    }
    const char* className() const override { return "NoticeLayer"; }
    static void showOverRunningScene(const std::string& title, const std::string& message);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    int page() const { return page_; }
    // Shows page n (0-based), kept within the pages.
    void showPage(int n);

protected:
    NoticeLayer(std::string title, std::string message) : title_(std::move(title)), message_(std::move(message)) {}
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    void buildShort();
    void buildPaged();
    void addTitleAndOk(engine::Node* panel, float centreX, float titleY, float okY);

    std::string title_, message_;
    std::vector<std::string> pages_;  // paged box: the text of each page
    int page_ = 0;
};
