// qb_cats_gen: draws every cat frame ("cat%03d_%02d.png", 14 per kind) and
// the visitors, packs them into cats.plist ... cats6.plist and writes one
// contact sheet per atlas.
//
//   qb_cats_gen --out DIR [--contact DIR] [--only ATLAS]
//   qb_cats_gen --kinds-md          (prints the kind table as markdown)
//   qb_cats_gen --frames DIR KIND   (each frame of one kind as a PNG)
//   qb_cats_gen --sheet PNG [zZOOM] [fA-B] KIND...   (a close look at frames A..B)
//   qb_cats_gen --visitor-sheet PNG [ZOOM]           (the visitors side by side)
//   qb_cats_gen --check-edges       (fails when a frame's drawing touches its border)
//   qb_cats_gen --icons DIR NAME SIZE...   (the desktop icon: DIR/SIZExSIZE/apps/NAME.png)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CatDraw.h"
#include "Icon.h"
#include "Kinds.h"
#include "Visitors.h"
#include "artgen/Atlas.h"
#include "artgen/ContactSheet.h"

namespace {

// Turns command-line options into pictures. The inspection modes do their work inside main's
// option loop and return from there, while --out, --contact and --only are gathered for a build
// that starts after the loop. A build fills one Job per atlas, runs runJob on a thread for each,
// joins the threads and only then reads the error strings. A Job is changed by its own thread
// alone and the folder strings are only read, so the jobs share no state here that needs a lock.
// The exit code is 2 for bad arguments and 1 for failed work or clipped frames.
struct Job {
    std::string atlas;        // "cats", "cats2", ...
    std::vector<int> kinds;
    bool visitors = false;
    std::string error;
};

// Kind 7, frame 3 gives "cat007_03.png". The layout is relied on elsewhere: runJob's page rule
// cuts at the underscore, and its silhouette step looks for the "_01.png" ending and reads three
// digits after "cat". Change them together.
std::string frameName(int kind, int frame) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "cat%03d_%02d.png", kind, frame);
    return buf;
}

// Runs on a worker thread, so failure is reported through job.error, which stays empty on success.
// An unknown kind ends the job before anything is written, and the contact sheet is made only once
// the atlas itself has been written.
void runJob(Job& job, const std::string& outDir, const std::string& contactDir) {
    // A sheet per kind (and per visitor): a yard loads the kinds it shows.
    artgen::Atlas atlas(job.atlas, 4096, artgen::pagePerStem(job.atlas, '_'));
    for (int id : job.kinds) {
        const qbcats::Kind* k = qbcats::findKind(id);
        if (!k) {
            job.error = "no kind " + std::to_string(id);
            return;
        }
        // Frames count from 1. All 14 names of a kind share the stem before the underscore, so for
        // kind 1 in "cats" they land on the sheet cats-cat001.png.
        for (int f = 1; f <= 14; ++f) atlas.add(frameName(id, f), qbcats::drawCatFrame(*k, f));
    }
    if (job.visitors)
        for (auto& [name, img] : qbcats::drawVisitors()) atlas.add(name, std::move(img));
    // write() puts its message straight into job.error, so returning is enough to report the
    // failure.
    if (!atlas.write(outDir, &job.error)) return;
    if (contactDir.empty()) return;
    std::vector<artgen::ContactItem> items;
    // The items point at images owned by the atlas, so the atlas must stay alive and unchanged
    // until the contact sheet is written.
    for (const auto& e : atlas.entries()) items.push_back({e.name, &e.image});
    // Frame 01 tinted black, as the door silhouette shows it.
    std::vector<artgen::Image> shadows;
    shadows.reserve(job.kinds.size());
    std::vector<std::string> shadowNames;
    for (const auto& e : atlas.entries()) {
        // The length test comes first because size() - 7 would wrap around on a shorter name.
        // rfind with position 0 is a plain prefix test, which keeps out first frames whose names
        // don't begin with "cat".
        if (e.name.size() > 7 && e.name.compare(e.name.size() - 7, 7, "_01.png") == 0 &&
            e.name.rfind("cat", 0) == 0) {
            shadows.push_back(artgen::tinted(e.image, artgen::Color{0, 0, 0, 1}));
            // In "cat012_01.png" the three characters from position 3 are "012".
            shadowNames.push_back("silhouette " + e.name.substr(3, 3));
        }
    }
    // Pointers into shadows are taken only after its last push_back. Taken earlier, they would
    // dangle if the vector had to grow and move its images.
    for (size_t i = 0; i < shadows.size(); ++i) items.push_back({shadowNames[i], &shadows[i]});
    artgen::writeContactSheet(contactDir + "/" + job.atlas + ".png", job.atlas + ".plist", items, &job.error,
                              150, 14);
}

int usage() {
    std::fprintf(stderr,
                 "usage: qb_cats_gen --out DIR [--contact DIR] [--only ATLAS]\n"
                 "       qb_cats_gen --kinds-md\n"
                 "       qb_cats_gen --frames DIR KIND\n"
                 "       qb_cats_gen --sheet PNG [zZOOM] [fA-B] KIND...\n"
                 "       qb_cats_gen --visitor-sheet PNG [ZOOM]\n"
                 "       qb_cats_gen --check-edges\n"
                 "       qb_cats_gen --icons DIR NAME SIZE...\n");
    return 2;
}

// The icon at each size, in the folder layout of an icon theme.
int writeIcons(const std::string& dir, const std::string& name, const std::vector<int>& sizes) {
    // Size 32 goes to DIR/32x32/apps/NAME.png. The first failure ends the run, and icons written
    // before it stay on disk.
    for (int size : sizes) {
        const std::string sub = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code ec;
        // With an error_code the call does not throw, and a folder that already exists is not an
        // error.
        std::filesystem::create_directories(sub, ec);
        std::string err;
        // If the folder could not be made, the || stops before any drawing. The message below then
        // takes its reason from ec, otherwise from err.
        if (ec || !qbcats::drawAppIcon(size).writePng(sub + "/" + name + ".png", &err)) {
            std::fprintf(stderr, "qb_cats_gen: cannot write the %d px icon in %s: %s\n", size, sub.c_str(),
                         ec ? ec.message().c_str() : err.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, contact, only;
    // Arguments are read left to right, and the first mode met takes over, so options placed after
    // it are not read as options of the build. An option without enough values fails its argc test
    // and falls through to usage().
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--icons" && i + 3 < argc) {
            std::vector<int> sizes;
            for (int j = i + 3; j < argc; ++j) {
                const int size = std::atoi(argv[j]);
                // atoi gives 0 for text that is not a number, so the lower bound rejects that too.
                // The whole list is checked before the first icon is written.
                if (size < 16 || size > 1024) return usage();
                sizes.push_back(size);
            }
            return writeIcons(argv[i + 1], argv[i + 2], sizes);
        } else if (a == "--kinds-md") {
            std::fputs(qbcats::kindsMarkdown().c_str(), stdout);
            return 0;
        } else if (a == "--frames" && i + 2 < argc) {
            std::string dir = argv[i + 1];
            int id = std::atoi(argv[i + 2]);
            const qbcats::Kind* k = qbcats::findKind(id);
            if (!k) {
                std::fprintf(stderr, "qb_cats_gen: no kind %d\n", id);
                return 1;
            }
            for (int f = 1; f <= 14; ++f) {
                std::string err;
                if (!qbcats::drawCatFrame(*k, f).writePng(dir + "/" + frameName(id, f), &err)) {
                    std::fprintf(stderr, "qb_cats_gen: %s\n", err.c_str());
                    return 1;
                }
            }
            return 0;
        } else if (a == "--sheet" && i + 2 < argc) {
            // A close look: the 14 frames of each listed kind in a row.
            std::string path = argv[i + 1];
            std::vector<int> ids;
            int f0 = 1, f1 = 14;
            double zoom = 1;
            // The z and f arguments may stand anywhere among the kinds, and a later one overrides
            // an earlier one.
            for (int j = i + 2; j < argc; ++j) {
                if (argv[j][0] == 'z') {
                    zoom = std::atof(argv[j] + 1);
                    continue;
                }
                if (argv[j][0] == 'f') {
                    // "f3-6" sets both ends. "f3" matches only the first number, so f1 keeps its
                    // value and the default range becomes 3 to 14.
                    std::sscanf(argv[j], "f%d-%d", &f0, &f1);
                    continue;
                }
                ids.push_back(std::atoi(argv[j]));
            }
            int per = f1 - f0 + 1;
            // Kinds are set side by side while a row holds at most 14 frames. With f1-4 and five
            // kinds, per is 4, 14 / 4 allows 3 kinds across, and rounding up gives 2 rows. The
            // lower limit of 1 matters because cols is a divisor below.
            int cols = std::max(1, std::min(static_cast<int>(ids.size()), 14 / per));
            int rows = static_cast<int>((ids.size() + cols - 1) / cols);
            // A cell is 66 points: the 64-point frame and a 1-point margin on either side. The
            // canvas grows with zoom and the context is scaled to match, so the layout below is
            // written in unzoomed points.
            artgen::Canvas c(cols * per * 66.0 * zoom, rows * 66.0 * zoom);
            cairo_t* cr = c.cr();
            cairo_scale(cr, zoom, zoom);
            cairo_set_source_rgb(cr, 0.93, 0.97, 0.9);
            cairo_paint(cr);
            for (size_t r = 0; r < ids.size(); ++r) {
                const qbcats::Kind* k = qbcats::findKind(ids[r]);
                if (!k) {
                    std::fprintf(stderr, "qb_cats_gen: no kind %d\n", ids[r]);
                    return 1;
                }
                // In that example the fifth kind has r = 4, which is column 1 of row 1, so ox is 1
                // * 4 * 66 = 264 and oy is 66.
                double ox = (r % cols) * per * 66.0, oy = (r / cols) * 66.0;
                for (int f = f0; f <= f1; ++f) {
                    cairo_save(cr);
                    // Subtracting f0 puts the first requested frame at the left of its kind's
                    // block, whatever its number.
                    cairo_translate(cr, ox + (f - f0) * 66 + 1, oy + 1);
                    cairo_set_source_rgb(cr, 0.85, 0.9, 0.82);
                    cairo_rectangle(cr, 0, 0, 64, 64);
                    cairo_fill(cr);
                    qbcats::paintCat(cr, *k, qbcats::framePose(*k, f));
                    cairo_restore(cr);
                }
            }
            return c.take().writePng(path) ? 0 : 1;
        } else if (a == "--yard-mock" && i + 1 < argc) {
            // Cats at their yard scales on a floor, some flipped, to judge
            // how they read at the size the player sees them.
            artgen::Canvas c(320, 250);
            cairo_t* cr = c.cr();
            cairo_set_source_rgb(cr, 0.93, 0.84, 0.68);
            cairo_paint(cr);
            struct Put { int kind, frame; double x, y, s; bool flip; };
            const Put puts[] = {{1, 2, 50, 60, 1.0, false},  {10, 4, 140, 60, 1.0, false},
                                {6, 3, 230, 62, 0.98, true}, {29, 9, 60, 130, 0.9, false},
                                {503, 7, 150, 128, 0.9, false}, {40, 5, 250, 130, 0.88, true},
                                {17, 14, 40, 200, 0.75, false}, {501, 1, 110, 205, 0.7, false},
                                {60, 13, 190, 205, 0.7, true},  {3, 11, 275, 205, 0.66, false}};
            for (const Put& p : puts) {
                const qbcats::Kind* k = qbcats::findKind(p.kind);
                cairo_save(cr);
                // Cairo applies the last transform to the drawing first: the centre (32, 32) moves
                // to the origin, is scaled and perhaps mirrored there, then goes to (x, y). A
                // flipped cat thus turns about its own centre and stays in place.
                cairo_translate(cr, p.x, p.y);
                cairo_scale(cr, p.flip ? -p.s : p.s, p.s);
                cairo_translate(cr, -32, -32);
                qbcats::paintCat(cr, *k, qbcats::framePose(*k, p.frame));
                cairo_restore(cr);
            }
            return c.take().writePng(argv[i + 1]) ? 0 : 1;
        } else if (a == "--check-edges") {
            // Lists frames whose drawing touches the frame border (clipped art).
            int bad = 0;
            for (const qbcats::Kind& k : qbcats::allKinds())
                for (int f = 1; f <= 14; ++f) {
                    artgen::Image img = qbcats::drawCatFrame(k, f);
                    cairo_surface_t* s = img.surface();
                    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
                    int stride = cairo_image_surface_get_stride(s);
                    const unsigned char* d = cairo_image_surface_get_data(s);
                    // ARGB32 keeps alpha in the top byte of a 32-bit pixel, which is byte 3 on a
                    // little-endian machine. Rows are stride bytes apart, which may be more than w
                    // * 4.
                    auto alpha = [&](int x, int y) { return d[y * stride + x * 4 + 3]; };
                    std::string sides;
                    for (int y = 0; y < h; ++y) {
                        // Alpha of 160 or less passes, so faint edge pixels don't count as
                        // clipping. The find() test lists a side once however many pixels touch
                        // it.
                        if (alpha(0, y) > 160 && sides.find('L') == std::string::npos) sides += 'L';
                        if (alpha(w - 1, y) > 160 && sides.find('R') == std::string::npos) sides += 'R';
                    }
                    for (int x = 0; x < w; ++x) {
                        if (alpha(x, 0) > 160 && sides.find('T') == std::string::npos) sides += 'T';
                        if (alpha(x, h - 1) > 160 && sides.find('B') == std::string::npos) sides += 'B';
                    }
                    if (!sides.empty()) {
                        std::printf("%s %s\n", frameName(k.id, f).c_str(), sides.c_str());
                        ++bad;
                    }
                }
            // The non-zero exit lets a script or build step stop on clipped frames.
            return bad ? 1 : 0;
        } else if (a == "--visitor-sheet" && i + 1 < argc) {
            // The visitors side by side on a yard-green ground.
            auto vis = qbcats::drawVisitors();
            double zoom = i + 2 < argc ? std::atof(argv[i + 2]) : 1.0;
            // The grid has 7 columns and 3 rows, room for 21 pictures; more would fall below the
            // canvas unless the row count grows.
            artgen::Canvas c(7 * 104.0 * zoom, 3 * 100.0 * zoom);
            cairo_t* cr = c.cr();
            cairo_scale(cr, zoom, zoom);
            cairo_set_source_rgb(cr, 0.85, 0.9, 0.82);
            cairo_paint(cr);
            for (size_t j = 0; j < vis.size(); ++j) {
                cairo_save(cr);
                cairo_translate(cr, (j % 7) * 104.0 + 2, (j / 7) * 100.0 + 2);
                // A source pixel counts as one unit, and the canvas has two pixels per point, so
                // halving shows the picture pixel for pixel at zoom 1.
                cairo_scale(cr, 0.5, 0.5);
                cairo_set_source_surface(cr, vis[j].second.surface(), 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            return c.take().writePng(argv[i + 1]) ? 0 : 1;
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--contact" && i + 1 < argc) {
            contact = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else {
            return usage();
        }
    }
    if (out.empty()) return usage();

    auto start = std::chrono::steady_clock::now();
    std::vector<Job> jobs;
    // Each atlas takes ten kinds in a row: "cats" has 1 to 10, "cats2" 11 to 20, and so on to
    // "cats6" with 51 to 60, which also takes kinds 501 to 503 and the visitors.
    for (int a = 0; a < 6; ++a) {
        Job j;
        j.atlas = a == 0 ? "cats" : "cats" + std::to_string(a + 1);
        for (int id = a * 10 + 1; id <= a * 10 + 10; ++id) j.kinds.push_back(id);
        if (a == 5) {
            for (int id : {501, 502, 503}) j.kinds.push_back(id);
            j.visitors = true;
        }
        if (only.empty() || only == j.atlas) jobs.push_back(std::move(j));
    }
    std::vector<std::thread> threads;
    // The threads hold references to elements of jobs, so the vector must be complete before the
    // first one starts and must not change until all are joined.
    for (Job& j : jobs) threads.emplace_back([&j, &out, &contact] { runJob(j, out, contact); });
    for (std::thread& t : threads) t.join();
    int rc = 0;
    // A failed job does not stop the others. All failures are printed, and one is enough to make
    // the exit code 1.
    for (const Job& j : jobs)
        if (!j.error.empty()) {
            std::fprintf(stderr, "qb_cats_gen: %s: %s\n", j.atlas.c_str(), j.error.c_str());
            rc = 1;
        }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("qb_cats_gen: %zu atlases in %.2f s\n", jobs.size(), secs);
    return rc;
}
