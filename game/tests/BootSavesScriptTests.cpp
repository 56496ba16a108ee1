// Damaged saves and refused pictures on the real game: what a returning
// owner sees when Quillbrook.db or both key-value files are found damaged at
// the start, and when camera mode cannot store its picture. Captures of each
// popup (kept in $QB_SAVES_CAPTURES when set).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "OwnerScriptFixture.h"

namespace {

constexpr const char* kClock = "2027-01-04 12:00:00";

class BootSavesScript : public OwnerScriptFixture {
protected:
    BootSavesScript() : OwnerScriptFixture("QB_SAVES_CAPTURES", "saves-script", kClock) {}

    ScriptRun play(const std::string& script) {
        return runGameScript(data_, script, std::string("--clock \"") + kClock + "\"");
    }
    // The title and message of the error popup in a dump; empty when none.
    static std::vector<std::string> popupTexts(const nlohmann::json& tree) {
        std::vector<std::string> texts;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
            if (n.value("class", std::string()) == "ErrorLayer") {
                for (const auto& c : n["children"])
                    if (c.contains("text")) texts.push_back(c["text"]);
                return;
            }
            if (auto it = n.find("children"); it != n.end())
                for (const auto& c : *it) walk(c);
        };
        walk(tree);
        return texts;
    }
    // The popup's texts fit its frame: inside it (clear of its rim), and
    // clear of each other and of the OK button. Boxes are x, y, w, h with y up.
    static void expectFits(const nlohmann::json& tree) {
        const nlohmann::json* popup = nullptr;
        std::function<void(const nlohmann::json&)> find = [&](const nlohmann::json& n) {
            if (n.value("class", std::string()) == "ErrorLayer") popup = &n;
            if (auto it = n.find("children"); it != n.end())
                for (const auto& c : *it) find(c);
        };
        find(tree);
        ASSERT_NE(popup, nullptr);
        std::vector<std::array<float, 4>> labels;
        std::array<float, 4> frame{}, ok{};
        for (const auto& c : (*popup)["children"]) {
            const auto box = c["worldBox"].get<std::array<float, 4>>();
            if (c["tag"] == 700) frame = box;
            if (c["tag"] == 750) labels.push_back(box);
            if (c["tag"] == 650) ok = c["children"][0]["worldBox"].get<std::array<float, 4>>();
        }
        ASSERT_EQ(labels.size(), 2u);
        const auto& title = labels[0];
        const auto& message = labels[1];
        constexpr float rim = 12;
        for (const auto& box : labels) {
            EXPECT_GE(box[0], frame[0] + rim);
            EXPECT_LE(box[0] + box[2], frame[0] + frame[2] - rim);
        }
        EXPECT_GE(title[1], message[1] + message[3]) << "the message reaches into the title";
        EXPECT_GE(message[1], ok[1] + ok[3]) << "the message reaches into the OK button";
        EXPECT_LE(title[1] + title[3], frame[1] + frame[3] - rim);
    }
    static void write(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(BootSavesScript, DamagedSavesAreToldBeforeTheBootGoesOn) {
    prepare();
    // The database cut in half, as a full card or a pulled cable leaves it.
    const std::string db = data_ + "/Quillbrook.db";
    write(db, read(db).substr(0, std::filesystem::file_size(db) / 2));
    auto run = play("wait 1\n" + cap("records-lost.png") + dump("records-lost.json") +
                    "tap 160 254\nwait 5\n" + dump("yard.json") + "quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(popupTexts(tree("records-lost.json")),
              (std::vector<std::string>{"记录已损坏", "庭院里的猫、来访记录、食物道具\n和相册已丢失，损坏的文件已保留。"}));
    expectFits(tree("records-lost.json"));
    EXPECT_EQ(findByTag(tree("records-lost.json"), 900), nullptr) << "the boot waits for OK";
    EXPECT_NE(findByTag(tree("yard.json"), 10000), nullptr) << "then goes on to the yard";
    bool kept = false;
    for (const auto& e : std::filesystem::directory_iterator(data_))
        kept = kept || e.path().filename().string().rfind("Quillbrook.db.damaged-20270104-12", 0) == 0;
    EXPECT_TRUE(kept);

    // Both key-value files damaged: the owner is lost, the copies kept.
    write(data_ + "/UserDefault.kv", "QBKV 1\ni\tsilverCoin\t");
    write(data_ + "/UserDefault.kv.bak", "");
    run = play("wait 1\n" + cap("owner-lost.png") + dump("owner-lost.json") + "tap 160 254\nwait 1\n" +
               dump("terms.json") + "quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(popupTexts(tree("owner-lost.json")),
              (std::vector<std::string>{"主人资料已损坏", "主人名、小判和设置已丢失，\n请重新注册。损坏的文件已保留。"}));
    expectFits(tree("owner-lost.json"));
    EXPECT_NE(findByTag(tree("terms.json"), 994), nullptr) << "a new owner starts at the terms";
}

// The data folder on a small file system with no room left: the boot's
// store fails and the player is told so ("无法保存"), never "连接失败".
TEST_F(BootSavesScript, AFullDeviceAtTheBootIsNamedAsSuch) {
    prepare();
    const std::string mount = (dir_ / "full").string();
    std::filesystem::create_directories(mount);
    const std::string cmd = "mount -t tmpfs -o size=2m tmpfs '" + mount + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    struct Unmount {
        std::string at;
        ~Unmount() { std::system(("umount '" + at + "'").c_str()); }
    } unmount{mount};
    const std::string full = mount + "/data";
    std::filesystem::copy(data_, full, std::filesystem::copy_options::recursive);
    // The script lies beside the data folder: written before the device fills up.
    const std::string script = "wait 1\n" + cap("storage-error.png") + dump("storage-error.json") + "quit\n";
    write(mount + "/script.txt", script);
    {  // every block left taken
        std::ofstream filler(mount + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size())) {
        }
    }
    const auto run = runGameScript(full, script, std::string("--clock \"") + kClock + "\"");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(popupTexts(tree("storage-error.json")).at(0), "无法保存") << run.output;
    expectFits(tree("storage-error.json"));
}

TEST_F(BootSavesScript, APictureTheDeviceCannotStoreSaysSo) {
    prepare([] { keys::set(keys::isCameraTutorial, true); });
    std::filesystem::create_directories(data_ + "/1.png");  // the album file cannot be written
    const auto run = play("wait 5\ntap 224 96\nwait 0.5\ntap 160 284\nwait 1.2\ntap 117 159\nwait 0.5\n" +
                          cap("picture-not-saved.png") + dump("picture-not-saved.json") + "quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(popupTexts(tree("picture-not-saved.json")),
              (std::vector<std::string>{"无法保存", "照片无法保存。\n请确认存储空间是否充足。"}));
    expectFits(tree("picture-not-saved.json"));
}

} // namespace
