/*
 * Shows the saved pictures as pages of a book and runs the popup in which one picture is shared,
 * exported or deleted. buildPage draws the rows of the current page, and pageRefresh throws the
 * book away and draws it again for another page. Touches come in through one listener: a sideways
 * swipe turns the page, a tap on a thumbnail calls makePopup with the row number kept in its tag.
 * popupOpen_ ties the two states together: while it is set, page turns and thumbnail taps are
 * ignored, so whatever closes the popup has to clear it first.
 */
#include "screens/AlbumLayer.h"

#include <cmath>
#include <cstdlib>

#include "boot/ErrorLayer.h"
#include "data/Util.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/MessageBox.h"
#include "engine/Sprite.h"
#include "platform/AppPlatform.h"
#include "screens/CameraLayer.h"
#include "ui/BackKey.h"
#include "ui/Ui.h"

namespace {

// Drops null buttons before the menu is made, so a button that could not be created costs only
// itself and the rest of its menu still works.
engine::Menu* menuOf(const std::vector<engine::MenuItem*>& items) {
    std::vector<engine::MenuItem*> present;
    for (auto* item : items)
        if (item) present.push_back(item);
    return engine::Menu::createWithArray(present);
}

// The picture file of a row, shown at its base size whatever the viewfinder
// scale it was taken at; nullptr when the file is gone.
engine::Sprite* picture(const std::string& imgname, const std::string& scale, float extra) {
    const std::string path = AlbumLayer::picturePath(imgname);
    if (path.empty() || !engine::FileUtils::getInstance().isFileExist(path)) return nullptr;
    auto* sprite = engine::Sprite::create(path);
    if (!sprite) return nullptr;
    double s = std::atof(scale.c_str());
    // Written as a negation so that zero, a negative number, unreadable text (atof gives 0) and
    // NaN all fall back to scale 1; the division below then never meets a zero.
    if (!(s > 0)) s = 1;
    // A picture taken at scale s has sides s times as long, so dividing by s evens it out: with
    // extra 0.5, scale 1 is drawn at 0.5 and scale 2 at 0.25, which gives the same size on screen.
    sprite->setScale(static_cast<float>(extra / s));
    return sprite;
}

// Gives 0 for a null sender or one that is no node. pageRefresh(nullptr) relies on this to redraw
// the page without turning it.
int tagOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getTag() : 0;
}

} // namespace

std::string AlbumLayer::picturePath(const std::string& imgname) {
    // Number of characters before the extension: "12.png" has 6 characters, so 2 must be digits. A
    // bare ".png" or anything shorter gives 0 and is refused, which also keeps the subtraction
    // from wrapping round.
    const std::size_t digits = imgname.size() >= 4 ? imgname.size() - 4 : 0;
    bool ok = digits > 0 && imgname.compare(digits, 4, ".png") == 0;
    for (std::size_t i = 0; ok && i < digits; ++i) ok = imgname[i] >= '0' && imgname[i] <= '9';
    if (!ok) {
        QB_LOGW("album: skipping a picture row naming \"%s\"", imgname.c_str());
        // Callers take the empty path as "no picture": the row is left off the page, or the popup
        // has nothing to draw, export or remove.
        return {};
    }
    return engine::FileUtils::getInstance().getWritablePath() + imgname;
}

AlbumLayer* AlbumLayer::create() {
    auto* layer = new AlbumLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool AlbumLayer::init() {
    const engine::Size vs = ui::visibleSize();
    // An exact comparison: any height other than 568 takes the offsets of the other layout in
    // buildPage and makePopup.
    tallScreen_ = vs.height == 568;
    setColor({200, 120, 120});
    setOpacity(0);
    setContentSize(vs);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Since onTouchBegan accepts each touch, swallowing keeps those touches from listeners behind
    // the album.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
    // A cancelled touch just forgets its movement. It neither turns a page nor opens a picture,
    // unlike one that ends normally.
    listener->onTouchCancelled = [this](engine::Touch*, engine::Event*) { moved_ = false; };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    popupOpen_ = false;
    buildAlbum();
    return true;
}

void AlbumLayer::buildAlbum() {
    page_ = 1;
    buildPage();
}

// Serves the arrow buttons, the swipes and the redraw after a deletion. The sender's tag decides
// the direction. There is no range check here, because buildPage makes an arrow only where a page
// exists on that side.
void AlbumLayer::pageRefresh(engine::Ref* sender) {
    if (popupOpen_) return;
    ui::playSound("pageturn1.mp3");
    thumbnails_.clear();
    // Read before the book is removed, because the arrow that sent this is inside the book.
    const int tag = tagOf(sender);
    if (tag == kNext) ++page_;
    else if (tag == kPrevious) --page_;
    removeChildByTag(kBook);
    buildPage();
}

// Draws the book for page_ and sets pageCount_. The old book must be gone by then, or two nodes
// would carry the tag kBook.
void AlbumLayer::buildPage() {
    thumbnails_.clear();
    const engine::Size size = getContentSize();
    auto* bookSprite = ui::sprite("alubum.png");
    if (!bookSprite) return;
    bookSprite->setPosition(size.width / 2, size.height / 2 + (tallScreen_ ? 20 : 60));
    addChild(bookSprite, 22, kBook);
    const engine::Size bs = bookSprite->getContentSize();

    // Rows that name no album picture are left out of the page.
    Util::Rows rows;
    for (auto& row : Util::pictureRows(page_))
        if (row.size() >= 3 && !picturePath(row[1]).empty()) rows.push_back(std::move(row));
    const int count = Util::pictureCount();
    // Rounds up: 12 pictures make 2 pages, 13 make (13 + 5) / 6 = 3, and an empty album makes 0,
    // so neither arrow appears on page 1.
    pageCount_ = (count + kPerPage - 1) / kPerPage;

    for (int k = 0; k < kPerPage; ++k) {
        // Slots fill from left to right and from the top down: k = 0 is top left, k = 3 is the
        // right one of the middle row, k = 5 is bottom right.
        const float column = k % 2 == 0 ? -60.0f : 60.0f;
        const float row = k < 2 ? 100.0f : k < 4 ? 0.0f : -100.0f;
        const float x = bs.width / 2 + column;
        if (k < static_cast<int>(rows.size())) {
            const Util::Row& r = rows[k];
            auto* frame = ui::sprite("camera03.png");
            if (!frame) continue;
            frame->setScale(0.5f);
            frame->setPosition(x, bs.height / 2 - 20 + row);
            // The tag carries the row number, which a tap hands to makePopup. The frame, not the
            // picture, is the thumbnail, so a row whose file is gone can still be opened and
            // deleted.
            bookSprite->addChild(frame, 1, std::atoi(r[0].c_str()));
            thumbnails_.emplace_back(frame);
            if (auto* pic = picture(r[1], r[2], 0.5f)) {
                pic->setPosition(x, bs.height / 2 - 16 + row);
                bookSprite->addChild(pic, 2);
            }
        } else if (auto* empty = ui::sprite("alubum01.png")) {
            empty->setPosition(x, bs.height / 2 - 20 + row);
            bookSprite->addChild(empty, 1);
        }
    }

    auto turn = [this](engine::Ref* s) { pageRefresh(s); };
    // The arrows also act as the limits for swiping: onTouchEnded looks them up by tag and does
    // nothing when the one it needs is absent.
    if (page_ < pageCount_)
        if (auto* menu = menuOf({ui::button("sankaku01.png", turn, kNext)})) {
            menu->setPosition(bs.width - 36, bs.height / 2);
            bookSprite->addChild(menu, 24, kNextMenu);
        }
    if (page_ > 1)
        if (auto* menu = menuOf({ui::button("sankaku01.png", turn, kPrevious)})) {
            menu->setPosition(36, bs.height / 2);
            // Both directions use the same image, which is turned half round for the previous
            // page.
            if (auto* arrow = menu->getChildByTag(kPrevious)) arrow->setRotation(180);
            bookSprite->addChild(menu, 24, kPreviousMenu);
        }
}

bool AlbumLayer::onTouchBegan(engine::Touch* touch) {
    touchStart_ = touch->getLocation();
    return true;
}

// Sideways travel of more than 5 points makes the touch a drag until it ends, even if the finger
// comes back to where it started.
void AlbumLayer::onTouchMoved(engine::Touch* touch) {
    if (std::fabs(touch->getLocation().x - touchStart_.x) > 5) moved_ = true;
}

void AlbumLayer::onTouchEnded(engine::Touch* touch) {
    const engine::Vec2 p = touch->getLocation();
    if (moved_ && !popupOpen_) {
        // Positive when the finger went left. From x = 250 to x = 130 gives 120, more than 100, so
        // the next page opens. A drag between 5 and 100 points is neither a swipe nor a tap and
        // does nothing.
        const float d = touchStart_.x - p.x;
        auto* b = book();
        auto* previous = b && b->getChildByTag(kPreviousMenu) ? b->getChildByTag(kPreviousMenu)->getChildByTag(kPrevious)
                                                               : nullptr;
        auto* next = b && b->getChildByTag(kNextMenu) ? b->getChildByTag(kNextMenu)->getChildByTag(kNext) : nullptr;
        if (d < -100 && previous) pageRefresh(previous);
        else if (d > 100 && next) pageRefresh(next);
    }
    if (!popupOpen_ && !moved_ && !thumbnails_.empty()) {
        // A copy: opening a picture must not disturb the list being walked.
        const auto shown = thumbnails_;
        for (const auto& thumb : shown) {
            const engine::Node* parent = thumb->getParent();
            if (!parent) continue;
            const engine::Vec2 c = parent->convertToWorldSpace(thumb->getPosition());
            const engine::Size s = thumb->getContentSize();
            // The thumbnail is drawn at half scale but getContentSize ignores scale, so a quarter
            // of the size is half of what is seen: a frame 160 wide is drawn 80 wide and reaches
            // 40 to either side.
            if (std::fabs(p.x - c.x) <= s.width / 4 && std::fabs(p.y - c.y) <= s.height / 4) {
                makePopup(thumb->getTag());
                break;
            }
        }
    }
    // Cleared last, because after a swipe it is still needed to keep the tap branch from opening a
    // picture on the page just drawn.
    moved_ = false;
}

// Opens the popup for one row. The frame and the panel are children of the layer, not of the book,
// and go by their tags when the popup closes.
void AlbumLayer::makePopup(int listno) {
    ui::playSound("button.mp3");
    popupOpen_ = true;
    selected_ = listno;
    const Util::Row row = Util::pictureRow(listno);
    // Kept for the share and export buttons. It stays empty when the row is missing or its name is
    // refused, and export then reports an error.
    picturePath_ = row.size() >= 3 ? picturePath(row[1]) : std::string();

    const engine::Size size = getContentSize();
    auto* frame = ui::sprite("camera03.png");
    if (!frame) return;
    const engine::Size fs = frame->getContentSize();
    frame->setPosition(size.width / 2, size.height / 2 + (tallScreen_ ? 70 : 110));
    addChild(frame, 23, kFrame);
    if (row.size() >= 3)
        if (auto* pic = picture(row[1], row[2], 1.0f)) {
            pic->setPosition(fs.width / 2, fs.height / 2 + 10);
            frame->addChild(pic);
        }

    if (auto* panel = ui::sprite("camera04.png")) {
        panel->setPosition(size.width / 2, frame->getPositionY() - fs.height / 2 - 80);
        addChild(panel, 24, kPanel);
        addPanelButtons(panel);
    }
    // Just a visual hint; what blocks page turns is popupOpen_.
    dimArrows(150);
}

// Fills an empty panel. It runs when the popup opens and again when the delete question is
// answered with no, so it must not depend on anything left in the panel.
void AlbumLayer::addPanelButtons(engine::Node* panel) {
    const engine::Size ps = panel->getContentSize();
    auto share = [this](engine::Ref* s) { pushShareBtn(s); };
    // The share tags run from kShareFirst upwards and select the network, so a button may be moved
    // but must keep its tag. Some tag values are used twice, such as kShareMenu and kQuestion;
    // that works because the panel is emptied before the other set goes in.
    if (auto* menu = menuOf({ui::button("sns_icon1.png", share, kShareFirst),
                             ui::button("sns_icon2.png", share, kShareFirst + 1),
                             ui::button("sns_icon3.png", share, kShareFirst + 2),
                             ui::button("sns_icon5.png", share, kShareFirst + 3),
                             ui::button("sns_icon4.png", [this](engine::Ref* s) { pushSaveBtn(s); }, kExport)})) {
        menu->alignItemsHorizontallyWithPadding(4);
        menu->setPosition(ps.width / 2, ps.height / 2 + 20);
        panel->addChild(menu, 0, kShareMenu);
    }
    auto* ok = ui::button("buttonA_03.png", [this](engine::Ref* s) { pushCloseBtn(s); }, kClose);
    if (auto* menu = menuOf({ok})) {
        menu->setPosition(ps.width / 2, ps.height / 2 - 30);
        panel->addChild(menu, 0, kCloseMenu);
    }
    ui::backPresses(panel, ok);
    // Right of OK ("buttonA_03.png", 80 points wide) with 10 points between
    // them; at 60 from the centre the two would overlap.
    if (auto* menu = menuOf({ui::button("camera11.png", [this](engine::Ref* s) { pushDeleteBtn(s); }, kDelete)})) {
        menu->setPosition(ps.width / 2 + 78, ps.height / 2 - 30);
        panel->addChild(menu, 0, kDeleteMenu);
    }
}

void AlbumLayer::dimArrows(std::uint8_t opacity) {
    auto* b = book();
    if (!b) return;
    for (int tag : {kNextMenu, kPreviousMenu})
        if (auto* menu = b->getChildByTag(tag)) menu->setOpacity(opacity);
}

void AlbumLayer::pushShareBtn(engine::Ref* sender) {
    ui::playSound("button.mp3");
    const int tag = tagOf(sender);
    // CameraLayer turns the tag into text and network by its own kShareFirst, so the constants of
    // the two classes have to be equal.
    AppPlatform::shareToNetwork(CameraLayer::shareMessage(tag), CameraLayer::shareNetwork(tag), picturePath_);
}

void AlbumLayer::pushSaveBtn(engine::Ref*) {
    if (!picturePath_.empty() && AppPlatform::saveToGallery(picturePath_))
        engine::messageBox(CameraLayer::kGalleryTitle, CameraLayer::kGalleryMessage);
    else
        ErrorLayer::show(this, ErrorLayer::kPictureNotSaved, 0);
}

void AlbumLayer::pushDeleteBtn(engine::Ref*) {
    auto* panel = getChildByTag(kPanel);
    if (!panel) return;
    ui::playSound("button.mp3");
    // The panel itself stays and only its content is swapped for the question. The popup therefore
    // remains open, with selected_ and picturePath_ unchanged for either answer.
    panel->removeAllChildren();
    const engine::Size ps = panel->getContentSize();
    auto* question = engine::Label::createWithSystemFont("要删除这张照片吗？", "Helvetica-Bold", 14);
    question->setColor({60, 60, 60});
    question->setPosition(ps.width / 2, ps.height / 2 + 24);
    panel->addChild(question, 0, kQuestion);
    auto* no = ui::button("buttonA_02.png", [this](engine::Ref* s) { pushDeleteNoBtn(s); }, kNo);
    if (auto* menu = menuOf({ui::button("buttonA_01.png", [this](engine::Ref* s) { pushDeleteYesBtn(s); }, kYes), no})) {
        menu->alignItemsHorizontallyWithPadding(10);
        menu->setPosition(ps.width / 2, ps.height / 2 - 24);
        panel->addChild(menu, 0, kCloseMenu);
    }
    // No goes back to the picture's buttons.
    ui::backPresses(panel, no);
}

void AlbumLayer::pushDeleteNoBtn(engine::Ref*) {
    auto* panel = getChildByTag(kPanel);
    if (!panel) return;
    panel->removeAllChildren();
    addPanelButtons(panel);
}

void AlbumLayer::pushDeleteYesBtn(engine::Ref*) {
    // Must be cleared before the pageRefresh at the end, which returns at once while a popup is
    // open.
    popupOpen_ = false;
    ui::playSound("button.mp3");
    if (selected_ != 0) {
        // Read before the row is deleted, because the file name is known only from it.
        const Util::Row row = Util::pictureRow(selected_);
        // The row goes first; a file that cannot be removed is left behind.
        // While the row stays (the database refused), so does its file.
        if (!Util::deletePicture(selected_)) {
            ErrorLayer::show(this, ErrorLayer::kStorageError, 0);
        } else if (const std::string path = row.size() >= 3 ? picturePath(row[1]) : std::string(); !path.empty()) {
            engine::FileUtils::getInstance().removeFile(path);
        }
    }
    removeChildByTag(kFrame);
    removeChildByTag(kPanel);
    selected_ = 0;
    picturePath_.clear();
    // The page being shown may no longer exist: with 7 pictures, deleting the one on page 2 leaves
    // a single page. The redraw also brings new arrows, so nothing has to be undimmed.
    page_ = 1;
    pageRefresh(nullptr);
}

// Nothing in the album has changed, so the book stays on its page and just gets its arrows back at
// full opacity.
void AlbumLayer::pushCloseBtn(engine::Ref*) {
    popupOpen_ = false;
    selected_ = 0;
    picturePath_.clear();
    removeChildByTag(kFrame);
    removeChildByTag(kPanel);
    dimArrows(255);
}
