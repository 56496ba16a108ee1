#pragma once
// Reading the PNG files the game ships (8 bits per channel, RGB or RGBA, not
// interlaced) straight into 32-bit ARGB pixels (SDL_PIXELFORMAT_ARGB8888,
// alpha not premultiplied), with libdeflate's inflate. Other PNGs are left to
// SDL_image: open() then says no.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::sdl {

class PngReader {
public:
    // Reads the file and its header; false when it is not a PNG this reader
    // decodes (or cannot be read). Only a regular file of a bounded size is
    // read (see engine/RegularFile.h).
    bool open(const std::string& path);
    // The file as read: empty when it could not be, else the bytes another
    // decoder may try when open() said no.
    const std::vector<std::uint8_t>& bytes() const { return file_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Decodes into dst (height rows of pitch bytes). Thread-safe for
    // different readers. False when the data is damaged. opaque: every pixel
    // has alpha 255.
    bool decode(std::uint8_t* dst, int pitch, bool* opaque) const;

private:
    std::vector<std::uint8_t> file_;
    std::vector<std::pair<std::size_t, std::size_t>> idat_;  // offset, length of each data chunk
    int width_ = 0, height_ = 0;
    int channels_ = 0;  // 3 or 4
};

} // namespace engine::sdl
