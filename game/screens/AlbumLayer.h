#pragma once
// The album: the pictures saved from camera mode, six to a page, newest
// first. A tapped picture opens in a popup to be shared, exported to the
// device gallery or deleted (row and file).
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {
class Ref;
class Touch;
} // namespace engine

class AlbumLayer : public engine::LayerColor {
public:
    // Node tags (the book's children and the layer's).
    static constexpr int kBook = 30001;
    static constexpr int kNextMenu = 30100;
    static constexpr int kNext = 30101;
    static constexpr int kPrevious = 30102;
    static constexpr int kPreviousMenu = 30099;
    static constexpr int kFrame = 30200;
    static constexpr int kPanel = 30025;
    static constexpr int kShareMenu = 30020;
    static constexpr int kShareFirst = 30021;  // 30021 … 30024 share
    static constexpr int kExport = 30025;
    static constexpr int kCloseMenu = 30024;
    static constexpr int kClose = 30030;
    static constexpr int kDeleteMenu = 30033;
    static constexpr int kDelete = 30040;
    static constexpr int kQuestion = 30020;   // the delete question's label
    static constexpr int kYes = 30030;
    static constexpr int kNo = 30031;
    static constexpr int kPerPage = 6;

    // The file of an album picture. Only names of digits + ".png" (what
    // camera mode writes) count, so a row can only ever name a file directly
    // in the writable directory; any other name gives "" and is logged.
    static std::string picturePath(const std::string& imgname);

    static AlbumLayer* create();
    const char* className() const override { return "AlbumLayer"; }

    void buildAlbum();
    void pageRefresh(engine::Ref* sender);
    void makePopup(int listno);
    void pushShareBtn(engine::Ref* sender);
    void pushSaveBtn(engine::Ref* sender);
    void pushDeleteBtn(engine::Ref* sender);
    void pushDeleteYesBtn(engine::Ref* sender);
    void pushDeleteNoBtn(engine::Ref* sender);
    void pushCloseBtn(engine::Ref* sender);

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    bool popupOpen() const { return popupOpen_; }
    int selected() const { return selected_; }
    const std::string& picturePath() const { return picturePath_; }
    const std::vector<engine::RefPtr<engine::Node>>& thumbnails() const { return thumbnails_; }

protected:
    bool init();
    void buildPage();
    void addPanelButtons(engine::Node* panel);
    void dimArrows(std::uint8_t opacity);
    engine::Node* book() const { return getChildByTag(kBook); }

    bool tallScreen_ = false;
    int page_ = 1;
    int pageCount_ = 0;
    std::vector<engine::RefPtr<engine::Node>> thumbnails_;
    bool popupOpen_ = false;
    int selected_ = 0;
    std::string picturePath_;
    bool moved_ = false;
    engine::Vec2 touchStart_;
};
