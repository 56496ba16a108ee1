// Draws every picture of the UI, scenery and objects into the given resource
// folder, one thread per atlas, and a contact sheet per atlas for review.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Sheets.h"
#include "artgen/ContactSheet.h"
#include "artgen/Canvas.h"

namespace {

// Turns the command line into a fixed list of jobs that a small thread pool works through. Each
// atlas job builds its pictures in memory, writes the atlas to the resource folder and then draws
// a contact sheet from the same images; the other jobs write loose picture files and a composed
// yard preview. A job reports failure by returning false with a message, which the workers gather
// in one shared list, so a failed job doesn't stop the others. After all threads have joined, an
// optional close-up sheet is drawn, the messages are printed and the exit code is set.
struct Job {
    std::string name;
    std::function<bool(const std::string& out, const std::string& contact, std::string* err)> run;
};

// A sheet per name stem, so that a screen loads only the kinds of pictures
// it shows; the room backgrounds are a sheet each under their own name (the
// yard shows bg01.png as a file and as a frame: one picture).
artgen::PageRule pagesOf(const std::string& atlas) {
    artgen::PageRule stem = artgen::pagePerStem(atlas);
    if (atlas == "play") return {};  // the help screen shows all of it
    // The stem rule is captured by value because the returned function outlives this call.
    return [stem](const std::string& frame) {
        // A name such as bg01.png has exactly 8 characters and is its own page key; longer names
        // with the same prefix fall through to the stem rule.
        if (frame.size() == 8 && frame.rfind("bg0", 0) == 0) return frame;
        return stem(frame);
    };
}

bool writeAtlas(const std::string& name, void (*build)(artgen::Atlas&), void (*build2)(artgen::Atlas&),
                const std::string& out, const std::string& contact, std::string* err) {
    artgen::Atlas atlas(name, 4096, pagesOf(name));
    build(atlas);
    // The second builder may be null; when given, it adds to the same atlas, as the cards do to
    // the UI pictures.
    if (build2) build2(atlas);
    if (!atlas.write(out, err)) return false;
    std::vector<artgen::ContactItem> items;
    // The items point into the atlas entries, so the atlas must stay alive and unchanged until the
    // contact sheet is written.
    for (const auto& e : atlas.entries()) items.push_back({e.name, &e.image});
    return artgen::writeContactSheet(contact + "/" + name + ".png", name + ".plist", items, err);
}

// The yard as the game lays it out (positions in yard points, y up), to check
// that scenery, HUD and menu fit together.
bool yardPreview(const std::string& contact, std::string* err) {
    artgen::Atlas scenery("preview2"), ui("preview"), objects("preview3");
    pics::buildScenery(scenery);
    pics::buildObjects(objects);
    pics::buildUi(ui);
    pics::buildCards(ui);
    // Searches scenery, UI, then objects, and the first match wins. The pointer refers into an
    // atlas entry, so all builders must have run before the first lookup.
    auto find = [&](const std::string& n) -> const artgen::Image* {
        for (auto* a : {&scenery, &ui, &objects})
            for (const auto& e : a->entries())
                if (e.name == n) return &e.image;
        return nullptr;
    };
    artgen::Canvas c(640, 568);
    cairo_t* cr = c.cr();
    auto place = [&](const std::string& n, double x, double y, double scale = 1) {
        const artgen::Image* img = find(n);
        // A name that no atlas holds is skipped, so a renamed picture just vanishes from the
        // preview without an error.
        if (!img) return;
        // Pictures hold two pixels per yard point, hence the halving here and the 0.5 in the cairo
        // scale below.
        double w = img->pixelWidth() / 2.0 * scale, h = img->pixelHeight() / 2.0 * scale;
        cairo_save(cr);
        // x and y give the picture's centre with y up, while cairo wants the top left corner with
        // y down. A 200 by 100 pixel picture at (320, 284) with scale 1 covers 100 by 50 points
        // and starts at (270, 259).
        cairo_translate(cr, x - w / 2, 568 - y - h / 2);
        cairo_scale(cr, 0.5 * scale, 0.5 * scale);
        cairo_set_source_surface(cr, img->surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
    };
    place("bg01.png", 320, 284);
    place("weather1_1.png", 144.75, 472);
    place("weather2_1.png", 23, 472.25);
    place("window01.png", 23, 472.25);
    place("door2_01.png", 118.75, 472);
    place("door2_01.png", 169.75, 472);
    place("tv1.png", 65, 449);
    // A few objects on the floor at their perspective scale (far is smaller).
    auto depthScale = [](double y) {
        if (y <= 150) return 1.0;
        if (y <= 250) return 1 - 0.005 * std::ceil((y - 150) / 5);
        if (y <= 300) return 0.9 - 0.01 * (std::ceil((y - 150) / 5) - 20);
        if (y <= 310) return 0.79;
        if (y <= 401) return 0.79 - 0.01 * std::ceil((y - 310) / 7);
        return 0.65;
    };
    struct Obj { const char* name; double x, y; };
    // Far ones first.
    for (Obj o : {Obj{"itemC_36.png", 380, 380}, Obj{"itemC_35.png", 250, 360}, Obj{"itemC_31.png", 480, 330},
                  Obj{"itemC_29.png", 150, 300}, Obj{"itemC_34.png", 600, 300}, Obj{"itemC_26.png", 70, 250},
                  Obj{"itemC_24.png", 420, 230}, Obj{"itemC_21.png", 230, 220}, Obj{"itemC_17.png", 540, 190},
                  Obj{"itemC_01.png", 120, 180}, Obj{"itemB_02_2.png", 280, 165}, Obj{"itemB_01.png", 60, 160}})
        place(o.name, o.x, o.y, depthScale(o.y));
    place("monooki.png", -58, 268);
    // Written as 568 minus a distance, the height is measured down from the top edge.
    place("matatabi01.png", 52, 568 - 27);
    place("manzokudo.png", 130, 568 - 22);
    place("ptpanel.png", 248, 568 - 31);
    place("ptbutton.png", 290, 529.5);
    place("koban01.png", 200, 540);
    place("koban02.png", 200, 520);
    place("menubg.png", 160, 83);
    // Centres fall at 32, 96, 160, 224 and 288, so the third button sits on the middle of the menu
    // background.
    for (int k = 1; k <= 5; ++k) place("menubutton00" + std::to_string(k) + ".png", 32 + (k - 1) * 64, 96);
    artgen::Image img = c.take();
    return img.writePng(contact + "/yard_preview.png", err);
}

// Re-reads the written sheets is not needed: rebuild the atlases and pick.
void detailSheet(const std::string&, const std::string& contact, const std::string& list) {
    std::vector<std::unique_ptr<artgen::Atlas>> atlases;
    // Nothing built here is written as an atlas; the images only feed the close-up sheet.
    void (*builders[])(artgen::Atlas&) = {pics::buildUi, pics::buildCards, pics::buildScenery, pics::buildObjects,
                                          pics::buildCamera, pics::buildHelp};
    for (auto b : builders) {
        atlases.push_back(std::make_unique<artgen::Atlas>("d"));
        b(*atlases.back());
    }
    std::vector<artgen::ContactItem> items;
    size_t pos = 0;
    // Splits at commas and keeps the order of the list. For "a.png,b.png" the first name ends at
    // 5, the second starts at 6, and the missing comma after it ends the loop. Unknown names add
    // nothing, and a name found in several atlases appears once for each.
    while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        std::string n = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        for (auto& a : atlases)
            for (const auto& e : a->entries())
                if (e.name == n) items.push_back({e.name, &e.image});
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    std::string err;
    artgen::writeContactSheet(contact + "/detail.png", "detail", items, &err, 480, 3);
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

    // The list must be complete before the threads start, because they read it without a lock.
    // Scenery, object, UI and card builders are also called by the preview job, possibly at the
    // same moment, so they must not share changeable state.
    std::vector<Job> jobs;
    jobs.push_back({"parts2", [](auto& o, auto& c, auto* e) { return writeAtlas("parts2", pics::buildScenery, nullptr, o, c, e); }});
    jobs.push_back({"parts3", [](auto& o, auto& c, auto* e) { return writeAtlas("parts3", pics::buildObjects, nullptr, o, c, e); }});
    jobs.push_back({"parts", [](auto& o, auto& c, auto* e) { return writeAtlas("parts", pics::buildUi, pics::buildCards, o, c, e); }});
    jobs.push_back({"camera", [](auto& o, auto& c, auto* e) { return writeAtlas("camera", pics::buildCamera, nullptr, o, c, e); }});
    jobs.push_back({"play", [](auto& o, auto& c, auto* e) { return writeAtlas("play", pics::buildHelp, nullptr, o, c, e); }});
    jobs.push_back({"files", [](const std::string& o, const std::string& c, std::string* e) {
        // bg01.png is the sheet of its frame in parts2.
        artgen::Image title = pics::titleScreen(), sns = pics::promoPicture();
        // The first failed write ends the job, leaving its message in e and the contact sheet
        // undrawn.
        if (!title.writePng(o + "/tittle01.png", e) || !sns.writePng(o + "/SNS.png", e)) return false;
        return artgen::writeContactSheet(c + "/files.png", "picture files",
                                         {{"tittle01.png", &title}, {"SNS.png", &sns}}, e, 400, 3);
    }});

    jobs.push_back({"preview", [](const std::string&, const std::string& c, std::string* e) { return yardPreview(c, e); }});

    std::atomic<size_t> next{0};
    std::mutex mu;
    std::vector<std::string> errors;
    // hardware_concurrency may return 0, so at least one thread is forced; more threads than jobs
    // would sit idle. With 7 jobs, 4 cores give 4 threads and 16 give 7.
    unsigned n = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), jobs.size()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < n; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker, and a worker quits once
            // its index is past the end.
            for (size_t i; (i = next++) < jobs.size();) {
                std::string err;
                if (!jobs[i].run(out, contact, &err)) {
                    std::lock_guard<std::mutex> lock(mu);
                    errors.push_back(jobs[i].name + ": " + err);
                }
            }
        });
    // After the joins only this thread is left, so errors can be read below without the mutex.
    for (auto& t : pool) t.join();
    // Optional: a close-up sheet of named frames (QB_ART_DETAIL=a.png,b.png).
    if (const char* detail = std::getenv("QB_ART_DETAIL")) detailSheet(out, contact, detail);
    for (const auto& e : errors) std::fprintf(stderr, "qb_artgen: %s\n", e.c_str());
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("qb_artgen: %zu sheets in %.2f s on %u threads\n", jobs.size(), secs, n);
    // 1 means at least one job failed, as opposed to 2 for missing arguments.
    return errors.empty() ? 0 : 1;
}
