#pragma once
// Packs named frames into texture sheets and writes the XML property-list
// atlas (format 2) next to them. Frame sizes in the plist are in pixels; the
// engine divides by 2 for points.
//
// Pages: an atlas may spread its frames over several sheets, so that a
// screen loads only the sheets of the pictures it shows. A frame on a sheet
// other than the one the metadata names carries its own "textureFileName".
#include <functional>
#include <string>
#include <vector>

#include "artgen/Canvas.h"

namespace artgen {

struct PlacedFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;  // pixels in the sheet
    std::string page;                // its sheet's file name; "" for the metadata's
};

// The sheet a frame goes on: a file name ending in ".png", or "" for the
// atlas's own sheet (<name>.png).
using PageRule = std::function<std::string(const std::string& frameName)>;

class Atlas {
public:
    // name "parts" writes parts.plist and parts.png (and the pages the rule
    // names; without a rule every frame is on parts.png).
    explicit Atlas(std::string name, int maxSheetSize = 4096, PageRule pages = {});

    const std::string& name() const { return name_; }
    // Adding a name twice is an error reported by write().
    void add(const std::string& frameName, Image image);
    bool has(const std::string& frameName) const;
    size_t size() const { return frames_.size(); }

    // Packs (deterministically, names sorted) and writes every sheet and
    // <dir>/<name>.plist. False with a message on failure.
    bool write(const std::string& dir, std::string* error);

    // After write(): where each frame went. Frames for the contact sheet.
    const std::vector<PlacedFrame>& placed() const { return placed_; }
    struct Entry {
        std::string name;
        Image image;
    };
    const std::vector<Entry>& entries() const { return frames_; }

private:
    std::string name_;
    int maxSheet_;
    PageRule pages_;
    std::vector<Entry> frames_;
    std::vector<PlacedFrame> placed_;
};

// The plist text (exposed for tests): the metadata names textureFileName of
// sheetW × sheetH pixels; frames whose page is another carry their own.
std::string atlasPlist(const std::vector<PlacedFrame>& frames, int sheetW, int sheetH,
                       const std::string& textureFileName);

// The page rule "one sheet per name stem": the frame name's leading letters
// ("buttonA_04.png" → <atlas>-buttonA.png), or, with cut, all that comes
// before the first cut character ("cat001_05.png" → <atlas>-cat001.png).
PageRule pagePerStem(const std::string& atlasName, char cut = 0);

// Shelf packing with 2 px gaps; returns false if they do not fit maxSize.
bool packFrames(std::vector<PlacedFrame>& frames, int maxSize, int* sheetW, int* sheetH);

} // namespace artgen
