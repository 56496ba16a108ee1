#pragma once
// Packs named frames into a texture sheet and writes the XML property-list
// atlas (format 2) next to it. Frame sizes in the plist are in pixels; the
// engine divides by 2 for points.
#include <string>
#include <vector>

#include "artgen/Canvas.h"

namespace artgen {

struct PlacedFrame {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;  // pixels in the sheet
};

class Atlas {
public:
    // name "parts" writes parts.plist and parts.png.
    explicit Atlas(std::string name, int maxSheetSize = 4096);

    const std::string& name() const { return name_; }
    // Adding a name twice is an error reported by write().
    void add(const std::string& frameName, Image image);
    bool has(const std::string& frameName) const;
    size_t size() const { return frames_.size(); }

    // Packs (deterministically, names sorted) and writes <dir>/<name>.png and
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
    std::vector<Entry> frames_;
    std::vector<PlacedFrame> placed_;
    int sheetW_ = 0, sheetH_ = 0;
};

// The plist text for frames in one sheet (exposed for tests).
std::string atlasPlist(const std::vector<PlacedFrame>& frames, int sheetW, int sheetH,
                       const std::string& textureFileName);

// Shelf packing with 2 px gaps; returns false if they do not fit maxSize.
bool packFrames(std::vector<PlacedFrame>& frames, int maxSize, int* sheetW, int* sheetH);

} // namespace artgen
