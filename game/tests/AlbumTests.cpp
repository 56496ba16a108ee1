// The album over a real yard: pages of six, swipes and arrows, the picture
// popup with its share, export and delete buttons.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MenuFixture.h"
#include "QuietPlatform.h"
#include "boot/ErrorLayer.h"
#include "engine/FileUtils.h"
#include "platform/PlatformBridge.h"
#include "screens/AlbumLayer.h"

namespace {

// Runs the album screen over a yard from the shared fixture and checks what it shows, what it
// hands to the platform and what it leaves in rows and files. Tests add pictures first, then open
// the album through camera mode, and from there work mostly by injected touches and button
// presses. The device below replaces the platform and records accepted exports and shares, so a
// test can compare them with file paths. Pictures have a row and a file, and several tests break
// one of the two on purpose.
class Device : public QuietPlatform {
public:
    std::vector<std::string> gallery, shared;
    std::string deviceId() override { return "album-device"; }
    // A refusal returns before anything is recorded, so gallery holds accepted exports only.
    bool saveToGallery(const std::string& path) override {
        if (refuse) return false;
        gallery.push_back(path);
        return true;
    }
    bool refuse = false;  // the gallery takes nothing (a full device)
    // The three arguments are joined with bars, so one string comparison checks their values and
    // their order.
    void shareToNetwork(const std::string& t, const std::string& n, const std::string& p) override {
        shared.push_back(t + "|" + n + "|" + p);
    }
};

class AlbumTest : public MenuFixture {
protected:
    // The base fixture goes first; the frames, the device and the flag must be in place before a
    // test opens the yard.
    void SetUp() override {
        MenuFixture::SetUp();
        std::map<std::string, std::pair<int, int>> f{
            {"camera01.png", {150, 150}}, {"camera02.png", {46, 46}},   {"camera03.png", {170, 190}},
            {"camera04.png", {236, 130}}, {"camera11.png", {62, 32}},   {"alubum.png", {280, 380}},
            {"alubum01.png", {85, 95}},
        };
        // Adds six names, camera08_1.png to camera10_2.png; only numbers below 10 get a leading
        // zero.
        for (int k = 8; k <= 10; ++k)
            for (int i = 1; i <= 2; ++i) f[name("camera%02d_", k) + name("%d.png", i)] = {50, 46};
        for (int i = 1; i <= 5; ++i) f[name("sns_icon%d.png", i)] = {38, 38};
        addFrames(f);
        // The test keeps its own pointer to the device, so it can read the records and switch
        // refuse while the platform uses the same object.
        device = std::make_shared<Device>();
        PlatformBridge::install(device);
        keys::set(keys::isCameraTutorial, true);
        keys::flush();
    }
    // Undoes SetUp in reverse: the device is taken out before the base fixture goes.
    void TearDown() override {
        PlatformBridge::install(nullptr);
        MenuFixture::TearDown();
    }

    // The name is appended without a separator, so the writable path has to end with one.
    static std::string file(const std::string& name) { return engine::FileUtils::getInstance().getWritablePath() + name; }
    // n pictures saved as camera mode saves them: at scale s the file holds
    // the framed square s times larger.
    void addPictures(int n, double scale = 1) {
        for (int i = 0; i < n; ++i) {
            // Asked anew in each round, since the row added at the end of the round moves the next
            // number on.
            const int no = Util::nextPictureNo();
            const std::string img = name("%d.png", no);
            // Scale 1 gives a file of 300 by 300 pixels, scale 2 one of 600 by 600.
            const int px = static_cast<int>(300 * scale);
            writePngHeader(file(img), px, px);
            Util::addPicture(img, scale);
        }
    }
    // Camera mode, then its album button.
    AlbumLayer* openAlbum() {
        openYard();
        pressMenu(GameLayer::kMenuCamera);
        // The camera container and the album are found under the same tag. The lookup after this
        // press therefore casts to AlbumLayer and gives null if the album did not open, which
        // callers assert against.
        press(button(yard_->getChildByTag(GameLayer::kCameraContainer), GameLayer::kCameraMenu, GameLayer::kMenuAlbum));
        return dynamic_cast<AlbumLayer*>(yard_->getChildByTag(GameLayer::kCameraContainer));
    }
    static engine::Node* book(AlbumLayer* a) { return a->getChildByTag(AlbumLayer::kBook); }
    static int placeholders(AlbumLayer* a) {
        int n = 0;
        for (const auto& c : book(a)->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c.get())) n += s->getPictureName() == "alubum01.png";
        return n;
    }
    // The tags are list numbers in the order of the thumbnails, so comparing the result checks
    // both which pictures are shown and their order.
    static std::vector<int> shown(AlbumLayer* a) {
        std::vector<int> tags;
        for (const auto& t : a->thumbnails()) tags.push_back(t->getTag());
        return tags;
    }
    static engine::MenuItem* arrow(AlbumLayer* a, int menu, int item) { return button(book(a), menu, item); }
    // A node's position is relative to its parent, so the parent converts it; the result can be
    // injected as a touch.
    static engine::Vec2 worldOf(engine::Node* n) { return n->getParent()->convertToWorldSpace(n->getPosition()); }
    // Begin, move and end each get a frame of their own. With equal ends it is a still tap, which
    // is how tap uses it.
    void drag(engine::Vec2 from, engine::Vec2 to) {
        auto* d = engine::Director::getInstance();
        d->injectTouchBegan(1, from);
        stepFrames(1);
        d->injectTouchMoved(1, to);
        stepFrames(1);
        d->injectTouchEnded(1, to);
        stepFrames(1);
    }
    void tap(engine::Vec2 p) { drag(p, p); }
    // Only thumbnails of the current page can be hit. A missing one is recorded as a failure, but
    // the test goes on.
    void tapThumbnail(AlbumLayer* a, int listno) {
        for (const auto& t : a->thumbnails())
            if (t->getTag() == listno) return tap(worldOf(t.get()));
        ADD_FAILURE() << "no thumbnail " << listno;
    }
    // The panel is looked up at each call, because the delete question changes which buttons it
    // holds.
    engine::MenuItem* panelButton(AlbumLayer* a, int menu, int item) {
        return button(a->getChildByTag(AlbumLayer::kPanel), menu, item);
    }

    std::shared_ptr<Device> device;
};

TEST_F(AlbumTest, PagesShowSixPicturesNewestFirstWithPlaceholdersAndArrows) {
    struct Case {
        int pictures;
        std::vector<int> firstPage;
        bool next;
    };
    // The counts sit at the edges of a page of six: none, exactly full, and one too many. Only the
    // last needs a next arrow.
    for (const Case& c : std::vector<Case>{{0, {}, false}, {6, {6, 5, 4, 3, 2, 1}, false}, {7, {7, 6, 5, 4, 3, 2}, true}}) {
        SCOPED_TRACE(c.pictures);
        // The framework has already run SetUp before the body, so each case first tears down and
        // then starts from an empty album. The last case stays up for the checks after the loop
        // and for the final TearDown.
        TearDown();
        SetUp();
        addPictures(c.pictures);
        AlbumLayer* album = openAlbum();
        ASSERT_NE(album, nullptr);
        EXPECT_EQ(album->page(), 1);
        EXPECT_EQ(shown(album), c.firstPage);
        // Placeholders fill the page up to six: 6 with no pictures, 0 with six or more.
        EXPECT_EQ(placeholders(album), 6 - static_cast<int>(c.firstPage.size()));
        EXPECT_EQ(arrow(album, AlbumLayer::kNextMenu, AlbumLayer::kNext) != nullptr, c.next);
        EXPECT_EQ(arrow(album, AlbumLayer::kPreviousMenu, AlbumLayer::kPrevious), nullptr);
    }
    // Seven pictures: page 2 holds the oldest and five placeholders.
    AlbumLayer* album = dynamic_cast<AlbumLayer*>(yard_->getChildByTag(GameLayer::kCameraContainer));
    press(arrow(album, AlbumLayer::kNextMenu, AlbumLayer::kNext));
    EXPECT_EQ(album->page(), 2);
    EXPECT_EQ(shown(album), std::vector<int>{1});
    EXPECT_EQ(placeholders(album), 5);
    EXPECT_EQ(arrow(album, AlbumLayer::kNextMenu, AlbumLayer::kNext), nullptr);
    auto* back = arrow(album, AlbumLayer::kPreviousMenu, AlbumLayer::kPrevious);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getRotation(), 180);
    press(back);
    EXPECT_EQ(album->page(), 1);
}

TEST_F(AlbumTest, SwipesTurnPagesAndOnlyAStillTapOpensAPicture) {
    addPictures(7);
    AlbumLayer* album = openAlbum();
    ASSERT_NE(album, nullptr);
    drag({160, 300}, {220, 300});  // 60 points: not a page turn
    EXPECT_EQ(album->page(), 1);
    drag({160, 300}, {150, 300});  // towards the previous page, which does not exist
    EXPECT_EQ(album->page(), 1);
    // A leftward drag of 160 points turns to the next page, the same distance rightward turns
    // back.
    drag({260, 200}, {100, 200});
    EXPECT_EQ(album->page(), 2);
    drag({100, 200}, {260, 200});
    EXPECT_EQ(album->page(), 1);

    // A drag that starts on a picture opens nothing; a still tap does.
    const engine::Vec2 on = worldOf(album->thumbnails().front().get());
    // The first thumbnail is picture 7; moving 20 points is too little for a page turn but too
    // much for a tap.
    drag(on, {on.x + 20, on.y});
    EXPECT_FALSE(album->popupOpen());
    tapThumbnail(album, 7);
    EXPECT_TRUE(album->popupOpen());
    EXPECT_EQ(album->selected(), 7);
    EXPECT_EQ(album->picturePath(), file("7.png"));
    EXPECT_EQ(book(album)->getChildByTag(AlbumLayer::kNextMenu)->getOpacity(), 150);

    // While it is open the page and the other pictures stay put.
    tapThumbnail(album, 6);
    drag({260, 480}, {100, 480});
    EXPECT_EQ(album->selected(), 7);
    EXPECT_EQ(album->page(), 1);
    // The arrow is still there, only dimmed to opacity 150, so the press checks that it does
    // nothing while the popup is open.
    press(arrow(album, AlbumLayer::kNextMenu, AlbumLayer::kNext));
    EXPECT_EQ(album->page(), 1);

    press(panelButton(album, AlbumLayer::kShareMenu, 30023));
    press(panelButton(album, AlbumLayer::kShareMenu, AlbumLayer::kExport));
    // Sharing passes a text, a network name and the path; exporting passes the path alone. Each
    // must have happened exactly once.
    EXPECT_EQ(device->shared, std::vector<std::string>{"#Quillbrook|line|" + file("7.png")});
    EXPECT_EQ(device->gallery, std::vector<std::string>{file("7.png")});

    press(panelButton(album, AlbumLayer::kCloseMenu, AlbumLayer::kClose));
    EXPECT_FALSE(album->popupOpen());
    EXPECT_EQ(album->getChildByTag(AlbumLayer::kFrame), nullptr);
    EXPECT_EQ(album->getChildByTag(AlbumLayer::kPanel), nullptr);
    EXPECT_EQ(book(album)->getChildByTag(AlbumLayer::kNextMenu)->getOpacity(), 255);
}

TEST_F(AlbumTest, DeletingAsksFirstThenRemovesRowAndFile) {
    addPictures(7);
    AlbumLayer* album = openAlbum();
    ASSERT_NE(album, nullptr);
    tapThumbnail(album, 7);
    press(panelButton(album, AlbumLayer::kDeleteMenu, AlbumLayer::kDelete));
    auto* panel = album->getChildByTag(AlbumLayer::kPanel);
    EXPECT_EQ(text(panel, AlbumLayer::kQuestion), "要删除这张照片吗？");
    // The two children are the question and one menu. Yes and no sit in the menu tagged
    // kCloseMenu, so the share and delete menus must be gone meanwhile.
    EXPECT_EQ(panel->getChildrenCount(), 2u);

    press(panelButton(album, AlbumLayer::kCloseMenu, AlbumLayer::kNo));  // "no": the buttons come back
    EXPECT_NE(panelButton(album, AlbumLayer::kShareMenu, AlbumLayer::kExport), nullptr);
    EXPECT_NE(panelButton(album, AlbumLayer::kCloseMenu, AlbumLayer::kClose), nullptr);
    EXPECT_NE(panelButton(album, AlbumLayer::kDeleteMenu, AlbumLayer::kDelete), nullptr);
    EXPECT_EQ(Util::pictureCount(), 7);

    press(panelButton(album, AlbumLayer::kDeleteMenu, AlbumLayer::kDelete));
    press(panelButton(album, AlbumLayer::kCloseMenu, AlbumLayer::kYes));
    EXPECT_EQ(Util::pictureCount(), 6);
    // An empty name in column 1 is how a row that no longer exists reads.
    EXPECT_EQ(Util::pictureRow(7)[1], "");
    EXPECT_FALSE(engine::FileUtils::getInstance().isFileExist(file("7.png")));
    EXPECT_EQ(Util::nextPictureNo(), 7);  // the newest number is free again
    EXPECT_FALSE(album->popupOpen());
    // List number 0 means that no picture is selected.
    EXPECT_EQ(album->selected(), 0);
    EXPECT_EQ(album->getChildByTag(AlbumLayer::kPanel), nullptr);
    EXPECT_EQ(album->pageCount(), 1);
    EXPECT_EQ(shown(album), (std::vector<int>{6, 5, 4, 3, 2, 1}));

    // The only picture of the last page: back to page 1, one page less.
    addPictures(1);
    // The row was added behind the open album's back, so the album has to be refreshed before it
    // knows of a second page.
    album->pageRefresh(nullptr);
    press(arrow(album, AlbumLayer::kNextMenu, AlbumLayer::kNext));
    ASSERT_EQ(album->page(), 2);
    tapThumbnail(album, 1);
    press(panelButton(album, AlbumLayer::kDeleteMenu, AlbumLayer::kDelete));
    press(panelButton(album, AlbumLayer::kCloseMenu, AlbumLayer::kYes));
    EXPECT_EQ(album->page(), 1);
    EXPECT_EQ(album->pageCount(), 1);
    EXPECT_EQ(arrow(album, AlbumLayer::kNextMenu, AlbumLayer::kNext), nullptr);
}

TEST_F(AlbumTest, PicturesTakenLargerShowAtTheSameSize) {
    addPictures(1, 1);
    addPictures(1, 2);
    writePngHeader(file("3.png"), 300, 300);
    Util::addPicture("3.png", 1);
    // Only the file goes; the row stays, so the picture still counts and keeps its thumbnail.
    engine::FileUtils::getInstance().removeFile(file("3.png"));  // a picture whose file is gone
    AlbumLayer* album = openAlbum();
    ASSERT_NE(album, nullptr);
    std::vector<float> widths;
    // Frames and placeholders also have names ending in .png, so the layer order of 2 is what
    // picks out the photos. Width times scale is the size as shown.
    for (const auto& c : book(album)->getChildren())
        if (auto* s = dynamic_cast<engine::Sprite*>(c.get()))
            if (s->getPictureName().find(".png") != std::string::npos && s->getLocalZOrder() == 2)
                widths.push_back(s->getContentSize().width * s->getScale());
    ASSERT_EQ(widths.size(), 2u);  // the missing file shows its frame only
    // Both photos come out 75 wide: the 600 pixel file is drawn at half the scale of the 300 pixel
    // one.
    EXPECT_FLOAT_EQ(widths[0], 75);
    EXPECT_FLOAT_EQ(widths[1], 75);
    EXPECT_EQ(shown(album), (std::vector<int>{3, 2, 1}));
}

// [title, message] of the error popup on the node (empty when none), which
// is closed when asked to.
std::vector<std::string> popupOn(engine::Node* node, bool close = false) {
    for (const auto& c : node->getChildren())
        if (auto* popup = dynamic_cast<ErrorLayer*>(c.get())) {
            // The texts are copied before the popup is closed, and the function returns right
            // after, so the loop does not walk on over children that closing may have changed.
            std::vector<std::string> texts;
            for (const auto& l : popup->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(l.get())) texts.push_back(label->getString());
            if (close) popup->closePopup(nullptr);
            return texts;
        }
    return {};
}
const std::vector<std::string> kNotSaved = {"无法保存", "照片无法保存。\n请确认存储空间是否充足。"};

TEST_F(AlbumTest, OnlyDigitsDotPngNamesAreShownExportedOrDeleted) {
    // A file just outside the data directory, and rows naming it and other
    // files that are no album pictures.
    const std::string outside = (dir_ / "x").string();
    writePngHeader(outside, 300, 300);
    writePngHeader(file("a.png"), 300, 300);
    // Rows 1 to 8, one way to miss the pattern each: a relative path out, an absolute path, a
    // letter, no digits, digits followed by a path, a capital extension, an empty name and a
    // trailing blank.
    const std::vector<std::string> bad = {"../x", outside, "a.png", ".png", "1.png/../../x", "1.PNG", "", "2.png "};
    for (const auto& name : bad) Util::addPicture(name, 1);
    addPictures(1);  // 9.png, the only real one
    AlbumLayer* album = openAlbum();
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(shown(album), std::vector<int>{9}) << "rows with other names are left out";

    for (int listno = 1; listno <= static_cast<int>(bad.size()); ++listno) {
        SCOPED_TRACE(bad[static_cast<std::size_t>(listno - 1)]);
        // Opened directly, because these rows have no thumbnail to tap. List numbers start at 1,
        // so row n belongs to bad[n - 1].
        album->makePopup(listno);
        EXPECT_EQ(album->picturePath(), "");
        press(panelButton(album, AlbumLayer::kShareMenu, AlbumLayer::kExport));
        // Closed here, since popupOn reports the first error popup it finds and the next row must
        // be judged by its own.
        EXPECT_EQ(popupOn(album, true), kNotSaved);
        press(panelButton(album, AlbumLayer::kDeleteMenu, AlbumLayer::kDelete));
        press(panelButton(album, AlbumLayer::kCloseMenu, AlbumLayer::kYes));
        EXPECT_EQ(Util::pictureRow(listno)[1], "") << "the row goes";
    }
    // The device accepts everything in this test, so an empty gallery shows that no export got as
    // far as the platform.
    EXPECT_TRUE(device->gallery.empty());
    // Rows 1 and 2 both name this file, and deleting them must remove the rows only.
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(outside)) << "nothing outside is deleted";
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(file("a.png")));
    EXPECT_TRUE(engine::FileUtils::getInstance().isFileExist(file("9.png")));
    EXPECT_EQ(shown(album), std::vector<int>{9});
}

TEST_F(AlbumTest, FilesThatAreNoPictureFilesAreSkippedAndTheRestShown) {
    // 1.png a directory, 2.png a FIFO, 3.png far larger than any picture
    // (sparse), 4.png a real one.
    std::filesystem::create_directories(file("1.png"));
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. That is
    // why the album is first opened in a child process with an alarm.
    ASSERT_EQ(::mkfifo(file("2.png").c_str(), 0600), 0);
    writePngHeader(file("3.png"), 300, 300);
    // 200 shifted left by 20 is 209715200 bytes, 200 MiB. Growing the file this way writes no
    // data.
    std::filesystem::resize_file(file("3.png"), std::uintmax_t{200} << 20);
    for (const char* name : {"1.png", "2.png", "3.png"}) Util::addPicture(name, 1);
    addPictures(1);
    // The picture files the page shows in its frames.
    auto pictures = [](AlbumLayer* a) {
        std::vector<std::string> out;
        // Pictures loaded from files carry a path with a slash, while atlas frames have a bare
        // name, so the slash tells them apart.
        for (const auto& c : book(a)->getChildren())
            if (auto* s = dynamic_cast<engine::Sprite*>(c.get()); s && s->getPictureName().find('/') != std::string::npos)
                out.push_back(std::filesystem::path(s->getPictureName()).filename().string());
        return out;
    };
    // In a child first, which the alarm ends if the album blocks.
    ASSERT_EXIT(
        {
            ::alarm(10);
            AlbumLayer* album = openAlbum();
            std::_Exit(album && pictures(album) == std::vector<std::string>{"4.png"} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The album above lived and ended in the child process, so this one opens its own.
    AlbumLayer* album = openAlbum();
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(shown(album), (std::vector<int>{4, 3, 2, 1})) << "every row keeps its frame, as a missing file does";
    EXPECT_EQ(pictures(album), std::vector<std::string>{"4.png"});
}

TEST_F(AlbumTest, AnExportTheGalleryRefusesSaysSo) {
    addPictures(1);
    AlbumLayer* album = openAlbum();
    ASSERT_NE(album, nullptr);
    tapThumbnail(album, 1);
    // Set only after the popup is open; the album asks the device at the moment of export.
    device->refuse = true;
    press(panelButton(album, AlbumLayer::kShareMenu, AlbumLayer::kExport));
    EXPECT_EQ(popupOn(album), kNotSaved);
    EXPECT_TRUE(album->popupOpen()) << "the picture stays open to try again";
}

} // namespace
