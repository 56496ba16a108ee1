// Draws every picture of the UI, scenery and objects into the given resource
// folder, one thread per atlas, and a contact sheet per atlas for review.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Sheets.h"
#include "artgen/ContactSheet.h"

namespace {

struct Job {
    std::string name;
    std::function<bool(const std::string& out, const std::string& contact, std::string* err)> run;
};

bool writeAtlas(const std::string& name, void (*build)(artgen::Atlas&), void (*build2)(artgen::Atlas&),
                const std::string& out, const std::string& contact, std::string* err) {
    artgen::Atlas atlas(name);
    build(atlas);
    if (build2) build2(atlas);
    if (!atlas.write(out, err)) return false;
    std::vector<artgen::ContactItem> items;
    for (const auto& e : atlas.entries()) items.push_back({e.name, &e.image});
    return artgen::writeContactSheet(contact + "/" + name + ".png", name + ".plist", items, err);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <resource hd dir> <contact sheet dir>\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1], contact = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::filesystem::create_directories(contact, ec);
    auto start = std::chrono::steady_clock::now();

    std::vector<Job> jobs;
    jobs.push_back({"parts2", [](auto& o, auto& c, auto* e) { return writeAtlas("parts2", pics::buildScenery, nullptr, o, c, e); }});
    jobs.push_back({"parts3", [](auto& o, auto& c, auto* e) { return writeAtlas("parts3", pics::buildObjects, nullptr, o, c, e); }});
    jobs.push_back({"parts", [](auto& o, auto& c, auto* e) { return writeAtlas("parts", pics::buildUi, pics::buildCards, o, c, e); }});
    jobs.push_back({"camera", [](auto& o, auto& c, auto* e) { return writeAtlas("camera", pics::buildCamera, nullptr, o, c, e); }});
    jobs.push_back({"play", [](auto& o, auto& c, auto* e) { return writeAtlas("play", pics::buildHelp, nullptr, o, c, e); }});
    jobs.push_back({"files", [](const std::string& o, const std::string& c, std::string* e) {
        artgen::Image bg = pics::background(1), title = pics::titleScreen(), sns = pics::promoPicture();
        if (!bg.writePng(o + "/bg01.png", e) || !title.writePng(o + "/tittle01.png", e) ||
            !sns.writePng(o + "/SNS.png", e))
            return false;
        return artgen::writeContactSheet(c + "/files.png", "picture files",
                                         {{"bg01.png", &bg}, {"tittle01.png", &title}, {"SNS.png", &sns}}, e, 400, 3);
    }});

    std::atomic<size_t> next{0};
    std::mutex mu;
    std::vector<std::string> errors;
    unsigned n = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), jobs.size()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < jobs.size();) {
                std::string err;
                if (!jobs[i].run(out, contact, &err)) {
                    std::lock_guard<std::mutex> lock(mu);
                    errors.push_back(jobs[i].name + ": " + err);
                }
            }
        });
    for (auto& t : pool) t.join();
    for (const auto& e : errors) std::fprintf(stderr, "qb_artgen: %s\n", e.c_str());
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("qb_artgen: %zu sheets in %.2f s on %u threads\n", jobs.size(), secs, n);
    return errors.empty() ? 0 : 1;
}
