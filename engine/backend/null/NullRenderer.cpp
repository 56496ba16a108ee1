/*
 * Stands in for a real renderer without drawing anything: textures are reduced to the size in
 * their PNG header, and frames and draw calls are only counted. A capture is opened by
 * beginCapture, which stores its size and clear colour, and closed by endCapture, which fills an
 * image with that colour and writes it as a PNG. What is drawn in between does not appear in the
 * picture. The PNG writer is self-contained and compresses nothing, so it needs no image library.
 */
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/RegularFile.h"
#include "engine/Renderer.h"

namespace engine {

namespace {
// The CRC-32 that PNG uses. Passing an earlier result as crc continues it over more data, since
// the inversion here undoes the one at the return. No data gives 0.
std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // Processes one bit per step, lowest first. For i = 128 seven plain shifts leave 1,
            // and the eighth step makes the entry 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// The length counts only the data, while the checksum covers type and data, so start is taken
// after the length is written. An empty IEND still takes 12 bytes. type must have four characters.
void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}
} // namespace

// The first 24 bytes are enough: signature 8, chunk length 4, type 4, width 4, height 4. Nothing
// after them is checked, and width and height are left alone on failure.
bool readPngSize(const std::string& path, int& width, int& height) {
    std::string head;
    if (!readRegularFileHead(path, head, 24) || head.size() < 24) return false;
    const auto* h = reinterpret_cast<const std::uint8_t*>(head.data());
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    auto be = [&](int o) {
        return (std::uint32_t(h[o]) << 24) | (std::uint32_t(h[o + 1]) << 16) | (std::uint32_t(h[o + 2]) << 8) |
               std::uint32_t(h[o + 3]);
    };
    std::uint32_t w = be(16), hh = be(20);
    // A size above 0x7fffffff would not fit the int results.
    if (w == 0 || hh == 0 || w > 0x7fffffff || hh > 0x7fffffff) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(hh);
    return true;
}

// rgba must hold width × height × 4 bytes, rows from the top with no padding between them.
bool writePngRgba(const std::string& path, int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0) return false;
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32(ihdr, static_cast<std::uint32_t>(width));
    put32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(out, "IHDR", ihdr);

    // Raw scanlines (filter byte 0), stored in uncompressed deflate blocks.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4 + 1;
    std::vector<std::uint8_t> raw;
    raw.reserve(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * width * 4;
        raw.insert(raw.end(), row, row + static_cast<std::size_t>(width) * 4);
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t pos = 0;
    do {
        // A stored block has a 16-bit length, hence the limit. An image of 200 by 100 has 100 ×
        // 801 = 80,100 raw bytes and makes blocks of 65,535 and 14,565, the second flagged as
        // last.
        std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n));
        z.push_back(static_cast<std::uint8_t>(n >> 8));
        // The format wants the length repeated with its bits inverted: 14,565 is written as E5 38
        // and then 1A C7.
        z.push_back(static_cast<std::uint8_t>(~n));
        z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the raw bytes, without the block headers; zlib expects it after the last
    // block. The bytes 0 and 5 give a = 6 and b = 7, stored as 00 07 00 06.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});

    // Writing beside the target keeps an existing picture until the new one is written. The inner
    // block closes the stream, which flushes it, before the rename.
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
        if (!f) { std::remove(tmp.c_str()); return false; }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Handles only count upwards and are not reused after an unload. On failure out is unchanged and
// no handle is used up.
bool NullRenderer::loadTexture(const std::string& fullPath, TextureInfo& out) {
    int w = 0, h = 0;
    if (!readPngSize(fullPath, w, h)) return false;
    out.widthPx = w;
    out.heightPx = h;
    out.handle = nextHandle_++;
    return true;
}

void NullRenderer::unloadTexture(std::uint64_t) {}
void NullRenderer::beginFrame(Color4B) { ++counts_.frames; }
void NullRenderer::endFrame() {}
void NullRenderer::drawQuad(const QuadDraw&) { ++counts_.quads; }
void NullRenderer::drawRect(const RectDraw&) { ++counts_.rects; }
void NullRenderer::drawText(const TextDraw&) { ++counts_.texts; }
void NullRenderer::drawNineSlice(const NineSliceDraw&) { ++counts_.nineSlices; }

// A second call during an open capture is refused and leaves the first one's size and colour as
// they were.
bool NullRenderer::beginCapture(int widthPx, int heightPx, Color4B clear) {
    // 16384 pixels a side is far beyond any capture the game makes and keeps
    // the image buffer bounded.
    if (capturing_ || widthPx <= 0 || heightPx <= 0 || widthPx > 16384 || heightPx > 16384) return false;
    capturing_ = true;
    captureW_ = widthPx;
    captureH_ = heightPx;
    captureClear_ = clear;
    return true;
}

// The capture ends and is counted before the file is written, so a failed write returns false but
// still allows a new beginCapture.
bool NullRenderer::endCapture(const std::string& pngPath) {
    if (!capturing_) return false;
    capturing_ = false;
    ++counts_.captures;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(captureW_) * captureH_ * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = captureClear_.r;
        px[i + 1] = captureClear_.g;
        px[i + 2] = captureClear_.b;
        px[i + 3] = captureClear_.a;
    }
    return writePngRgba(pngPath, captureW_, captureH_, px.data());
}

} // namespace engine
