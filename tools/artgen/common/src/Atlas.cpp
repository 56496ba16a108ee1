/*
 * Packs named images into PNG sheets and writes a property list saying where the frames lie.
 * Frames are first collected with add; write then groups them by page name, packs a group, paints
 * its sheet and saves it, and writes the list last, once the final positions of all pages are
 * known. Packing sorts by size and name and the list is sorted by name, so the order of adding
 * does not change the result. The collected images stay in the atlas, while the placed frames are
 * rebuilt on a new write.
 */
#include "artgen/Atlas.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace artgen {
namespace {

constexpr int kGap = 2;  // transparent pixels between frames against filtering bleed

// Quotes are left alone, which is enough because the results are used as element text and not
// inside attributes. Working character by character keeps the ampersands it inserts from being
// escaped again.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Fills rows from left to right, a row being as tall as its tallest frame. In width 64 the frames
// 30x20, 30x10 and 10x10 land at (0,0), (32,0) and (0,22), giving height 32. A frame wider than
// the sheet returns false at once, with heightOut untouched and the earlier frames already moved.
bool shelfPack(std::vector<PlacedFrame>& frames, int width, int* heightOut) {
    int x = 0, y = 0, shelfH = 0;
    for (auto& f : frames) {
        if (f.w > width) return false;
        // The gap after a frame is not counted here, so a frame may end flush with the right edge.
        if (x + f.w > width) {
            y += shelfH + kGap;
            x = 0;
            shelfH = 0;
        }
        f.x = x;
        f.y = y;
        x += f.w + kGap;
        shelfH = std::max(shelfH, f.h);
    }
    *heightOut = y + shelfH;
    return true;
}

} // namespace

// Sorts the caller's vector in place, tallest first so that rows waste little height, with the
// name settling equal sizes. The widths tried are powers of two from 64, so a limit of 1000 allows
// 512 at most and a limit below 64 fails. On failure the sheet sizes are not written.
bool packFrames(std::vector<PlacedFrame>& frames, int maxSize, int* sheetW, int* sheetH) {
    std::stable_sort(frames.begin(), frames.end(), [](const PlacedFrame& a, const PlacedFrame& b) {
        if (a.h != b.h) return a.h > b.h;
        if (a.w != b.w) return a.w > b.w;
        return a.name < b.name;
    });
    // -1 means that no width has fitted yet. Widths grow, so a wider sheet must save more than 3
    // percent to win: against a best area of 10000, 9700 loses and 9699 wins.
    long long bestArea = -1;
    int bestW = 0;
    for (int w = 64; w <= maxSize; w *= 2) {
        int h = 0;
        if (!shelfPack(frames, w, &h) || h > maxSize) continue;
        long long area = static_cast<long long>(w) * std::max(h, 1);
        // Prefer less area; on near ties the squarer sheet.
        if (bestArea < 0 || area * 100 < bestArea * 97) {
            bestArea = area;
            bestW = w;
        }
    }
    if (bestArea < 0) return false;
    // The frames still hold the positions of the last width tried, so they are packed once more at
    // the chosen one.
    int h = 0;
    shelfPack(frames, bestW, &h);
    // The sheet ends at its rightmost frame (a frame alone is its own sheet).
    int usedW = 1;
    // One frame 20 pixels wide was packed at width 64 but gets a sheet 20 wide; sheet widths are
    // therefore not bound to powers of two.
    for (const auto& f : frames) usedW = std::max(usedW, f.x + f.w);
    *sheetW = usedW;
    *sheetH = std::max(h, 1);
    return true;
}

// Sorts a copy, so the caller's order is kept. Frames are placed whole and upright, hence the zero
// offset and a source size equal to the frame size.
std::string atlasPlist(const std::vector<PlacedFrame>& framesIn, int sheetW, int sheetH,
                       const std::string& textureFileName) {
    std::vector<PlacedFrame> frames = framesIn;
    std::sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    for (const auto& f : frames) {
        o << "\t\t<key>" << xmlEscape(f.name) << "</key>\n\t\t<dict>\n"
          << "\t\t\t<key>frame</key>\n\t\t\t<string>{{" << f.x << "," << f.y << "},{" << f.w << "," << f.h
          << "}}</string>\n"
          << "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n"
          << "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n"
          << "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>{{0,0},{" << f.w << "," << f.h << "}}</string>\n"
          << "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{" << f.w << "," << f.h << "}</string>\n";
        // A frame on the main texture carries no texture name of its own; an empty page counts as
        // the main texture too.
        if (!f.page.empty() && f.page != textureFileName)
            o << "\t\t\t<key>textureFileName</key>\n\t\t\t<string>" << xmlEscape(f.page) << "</string>\n";
        o << "\t\t</dict>\n";
    }
    o << "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n"
      << "\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
      << "\t\t<key>realTextureFileName</key>\n\t\t<string>" << xmlEscape(textureFileName) << "</string>\n"
      << "\t\t<key>size</key>\n\t\t<string>{" << sheetW << "," << sheetH << "}</string>\n"
      << "\t\t<key>textureFileName</key>\n\t\t<string>" << xmlEscape(textureFileName) << "</string>\n"
      << "\t</dict>\n</dict>\n</plist>\n";
    return o.str();
}

// The returned rule holds its own copies of the name and the cut, so it can outlive this call. For
// atlas "paged", "cat001_01.png" gives "paged-cat001.png" with cut '_', and "paged-cat.png" with
// cut 0, where the leading letters count.
PageRule pagePerStem(const std::string& atlasName, char cut) {
    return [atlasName, cut](const std::string& frame) {
        std::size_t n = 0;
        // When the cut is absent, find returns npos and the minimum turns that into the whole
        // name, extension included.
        if (cut != 0) n = std::min(frame.find(cut), frame.size());
        else
            while (n < frame.size() && std::isalpha(static_cast<unsigned char>(frame[n]))) ++n;
        return atlasName + "-" + frame.substr(0, n) + ".png";
    };
}

Atlas::Atlas(std::string name, int maxSheetSize, PageRule pages)
    : name_(std::move(name)), maxSheet_(maxSheetSize), pages_(std::move(pages)) {}

// Takes the image over. Repeated names and empty images are accepted here and reported by write.
void Atlas::add(const std::string& frameName, Image image) { frames_.push_back({frameName, std::move(image)}); }

bool Atlas::has(const std::string& frameName) const {
    return std::any_of(frames_.begin(), frames_.end(), [&](const Entry& e) { return e.name == frameName; });
}

// Names and images are checked before a file is touched; a failure later on can leave sheets of
// earlier pages on disk. The error pointer may be null.
bool Atlas::write(const std::string& dir, std::string* error) {
    std::set<std::string> seen;
    placed_.clear();
    const std::string ownSheet = name_ + ".png";
    // Ordered by page name, so which page counts as first does not depend on the order of adding.
    std::map<std::string, std::vector<PlacedFrame>> pages;
    for (const auto& e : frames_) {
        if (!seen.insert(e.name).second) {
            if (error) *error = name_ + ": frame added twice: " + e.name;
            return false;
        }
        if (!e.image.valid()) {
            if (error) *error = name_ + ": frame without an image: " + e.name;
            return false;
        }
        std::string page = pages_ ? pages_(e.name) : std::string();
        if (page.empty()) page = ownSheet;
        pages[page].push_back({e.name, 0, 0, e.image.pixelWidth(), e.image.pixelHeight(), page});
    }
    // The metadata names the atlas's own sheet when a frame is on it, else
    // the first page.
    std::string metaPage = pages.count(ownSheet) || pages.empty() ? ownSheet : pages.begin()->first;
    // These stay 1x1 for an atlas without frames, which writes a list but no sheet.
    int metaW = 1, metaH = 1;
    for (auto& [page, placed] : pages) {
        int w = 0, h = 0;
        if (!packFrames(placed, maxSheet_, &w, &h)) {
            if (error) *error = name_ + ": frames of " + page + " do not fit a " + std::to_string(maxSheet_) + " pixel sheet";
            return false;
        }
        if (page == metaPage) {
            metaW = w;
            metaH = h;
        }
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(sheet);
        // Copies pixels with their alpha instead of blending them; the gaps keep the transparency
        // of the new surface.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        for (const auto& p : placed) {
            // Packing has reordered the placed frames, so the image is found by name, which is
            // unique after the check above.
            auto it = std::find_if(frames_.begin(), frames_.end(), [&](const Entry& e) { return e.name == p.name; });
            cairo_set_source_surface(cr, it->image.surface(), p.x, p.y);
            // The rectangle confines the copy: with this operator, painting the whole sheet would
            // clear the frames already drawn.
            cairo_rectangle(cr, p.x, p.y, p.w, p.h);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        Image sheetImage(sheet);
        if (!sheetImage.writePng(dir + "/" + page, error)) return false;
        placed_.insert(placed_.end(), placed.begin(), placed.end());
    }

    std::string path = dir + "/" + name_ + ".plist";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << atlasPlist(placed_, metaW, metaH, metaPage);
    // Closing flushes the buffer, so a late write error shows in the test that follows.
    out.close();
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace artgen
