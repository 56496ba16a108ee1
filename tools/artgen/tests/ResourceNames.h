#pragma once
// Reading the resource manifest, the generated atlases and the game's
// sources, for the resource-names test.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace rn {

// "cat{001..003}_{1,2}.png" → cat001_1.png, cat001_2.png, cat002_1.png, …
// A range pads to the width of its first bound. Malformed braces give an
// empty list and a message.
std::vector<std::string> expand(const std::string& pattern, std::string* error);

struct Manifest {
    std::map<std::string, std::set<std::string>> byKind;  // kind → expanded names
    std::set<std::string> all;                            // every expanded name
    std::vector<std::string> errors;
};
Manifest readManifest(const std::string& path);

struct AtlasInfo {
    bool ok = false;
    std::string error;
    std::string texture;         // textureFileName
    int width = 0, height = 0;   // metadata size
    // texture: the frame's sheet (its own textureFileName, else the metadata's).
    struct Frame { std::string name; int x, y, w, h; std::string texture; };
    std::vector<Frame> frames;
};
// Parses an XML plist atlas (format 2); ok is false with a reason otherwise.
AtlasInfo readAtlas(const std::string& path);

// Width and height from a PNG header; false when the file is not a PNG.
bool pngSize(const std::string& path, int* w, int* h);

// Every string literal in C/C++ source text that ends in .png, .mp3 or
// .plist and has a name before the extension.
std::vector<std::string> resourceLiterals(const std::string& source);

// Whether a literal from the sources is accounted for by the manifest: an
// exact name, a printf format (%d, %02d, %s …) matching at least one name, or
// a runtime entry written the same way.
bool literalKnown(const std::string& literal, const Manifest& m);

// All .cpp/.h files under dir, skipping test folders.
std::vector<std::string> sourceFiles(const std::string& dir);

std::string readFile(const std::string& path);

} // namespace rn
