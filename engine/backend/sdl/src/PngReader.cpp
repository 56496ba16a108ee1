/*
 * Turns 8-bit RGB and RGBA PNG files into ARGB8888 pixels. open() loads the whole file, walks its
 * chunks and keeps the picture's size, its channel count and where each piece of compressed data
 * lies. decode() joins those pieces, inflates them in one call, undoes the row filters from top to
 * bottom and writes the pixels out. It relies on what open() stored, so open() must have returned
 * true first.
 */
#include "engine/sdl/PngReader.h"

#include <libdeflate.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/RegularFile.h"

namespace engine::sdl {
namespace {

// PNG stores its integers high byte first. Each byte is widened before its shift, so a top byte of
// 128 or more does not run into the sign of an int. 00 00 01 00 gives 256.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// An empty file counts as a failure, just like one that cannot be read.
bool readWhole(const std::string& path, std::vector<std::uint8_t>& out) {
    std::string bytes;
    if (!readRegularFile(path, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return !out.empty();
}

// The Paeth predictor: of left a, up b and up-left c, the one closest to
// a + b - c (ties in that order).
inline int paeth(int a, int b, int c) {
    // The distances of a + b - c to a, b and c, with the common terms cancelled. For a = 10, b =
    // 20, c = 15 they are 5, 5 and 0, so c is chosen.
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

// Undoes the filter of one row of n bytes in place (prior: the row above,
// already unfiltered, or null for the first). Bpp bytes a pixel, known at
// compile time so that the loops over a pixel's channels unroll.
template <int Bpp>
bool unfilter(int type, std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
    // Each sum is cut back to a byte, as the filters count modulo 256: 200 + 100 gives 44.
    switch (type) {
    case 0: return true;
    case 1:
        // The first pixel has no left neighbour and stays as it is. The loop must run forwards,
        // since row[i - Bpp] has to be restored already.
        for (std::size_t i = Bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - Bpp]);
        return true;
    case 2:
        // Above the first row everything counts as 0, so there is nothing to add.
        if (prior)
            for (std::size_t i = 0; i < n; ++i) row[i] = std::uint8_t(row[i] + prior[i]);
        return true;
    case 3:
        if (!prior) {
            for (std::size_t i = Bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + (row[i - Bpp] >> 1));
            return true;
        }
        for (int k = 0; k < Bpp; ++k) row[k] = std::uint8_t(row[k] + (prior[k] >> 1));
        // The two neighbours are added as ints, so the carry survives the halving: 200 and 100
        // give 150.
        for (std::size_t i = Bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + ((row[i - Bpp] + prior[i]) >> 1));
        return true;
    case 4:
        if (!prior) {  // up and up-left are 0: the left byte
            for (std::size_t i = Bpp; i < n; ++i) row[i] = std::uint8_t(row[i] + row[i - Bpp]);
            return true;
        }
        // With left and up-left both 0 the predictor always comes out as the byte above, so the
        // first pixel needs no call.
        for (int k = 0; k < Bpp; ++k) row[k] = std::uint8_t(row[k] + prior[k]);
        // Goes by whole pixels, which needs n to be a multiple of Bpp; decode() passes width times
        // channels.
        for (std::size_t i = Bpp; i < n; i += Bpp)
            for (int k = 0; k < Bpp; ++k)
                row[i + k] = std::uint8_t(row[i + k] + paeth(row[i + k - Bpp], prior[i + k], prior[i + k - Bpp]));
        return true;
    default: return false;
    }
}

} // namespace

bool PngReader::open(const std::string& path) {
    file_.clear();
    idat_.clear();
    // 8 bytes of signature and 25 of header chunk: length 4, type 4, data 13, CRC 4.
    if (!readWhole(path, file_) || file_.size() < 8 + 25) return false;
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(file_.data(), sig, 8) != 0) return false;
    std::size_t at = 8;
    bool header = false, end = false;
    // 12 bytes are the smallest chunk, one without data. This also keeps the subtraction in the
    // length check below from wrapping under 0.
    while (!end && at + 12 <= file_.size()) {
        const std::size_t len = be32(&file_[at]);
        const std::uint8_t* type = &file_[at + 4];
        const std::size_t data = at + 8;
        if (len > file_.size() - data - 4) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (len != 13) return false;
            const std::uint8_t* h = &file_[data];
            // The limit of 16384 a side lets both sizes fit an int and holds the inflated rows to
            // about 1 GiB: (16384 * 4 + 1) * 16384 bytes.
            const std::uint32_t w = be32(h), hh = be32(h + 4);
            // 8 bits, RGB (2) or RGBA (6), deflate, standard filters, no interlace.
            if (w == 0 || hh == 0 || w > 16384 || hh > 16384 || h[8] != 8 || (h[9] != 2 && h[9] != 6) || h[10] != 0 ||
                h[11] != 0 || h[12] != 0)
                return false;
            width_ = static_cast<int>(w);
            height_ = static_cast<int>(hh);
            channels_ = h[9] == 6 ? 4 : 3;
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!header) return false;
            // Only offset and length are kept; the bytes stay in file_ until decode() collects
            // them.
            idat_.emplace_back(data, len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        } else if (std::memcmp(type, "PLTE", 4) == 0 || std::memcmp(type, "tRNS", 4) == 0) {
            return false;  // a palette or a colour key: not ours
        }
        // Past the data and the 4 bytes of CRC. Chunks of other types come here too and are
        // skipped.
        at = data + len + 4;
    }
    return header && !idat_.empty();
}

// dst needs height_ rows, pitch bytes apart, with room for 4 bytes a pixel even when the file has
// 3. On failure *opaque is left unset, and a bad filter type found midway leaves the rows above it
// already written.
bool PngReader::decode(std::uint8_t* dst, int pitch, bool* opaque) const {
    if (width_ <= 0 || idat_.empty()) return false;
    std::vector<std::uint8_t> zlib;
    std::size_t total = 0;
    // The IDAT chunks are one zlib stream cut at arbitrary places, so they are joined before
    // inflating.
    for (const auto& c : idat_) total += c.second;
    zlib.reserve(total);
    for (const auto& c : idat_) zlib.insert(zlib.end(), file_.begin() + static_cast<std::ptrdiff_t>(c.first),
                                             file_.begin() + static_cast<std::ptrdiff_t>(c.first + c.second));
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * static_cast<std::size_t>(channels_);
    // Each row has its filter type in front: 100 RGB pixels take 301 bytes, 10 such rows 3010.
    const std::size_t rawSize = (rowBytes + 1) * static_cast<std::size_t>(height_);
    std::unique_ptr<std::uint8_t[]> raw(new std::uint8_t[rawSize]);  // filled by the inflate, not zeroed first
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> inflater(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!inflater) return false;
    std::size_t got = 0;
    if (libdeflate_zlib_decompress(inflater.get(), zlib.data(), zlib.size(), raw.get(), rawSize, &got) !=
            LIBDEFLATE_SUCCESS ||
        got != rawSize)
        return false;
    // ANDed with the alpha of each pixel, this stays 255 only if all of them are 255. RGB files
    // never touch it and so report opaque.
    std::uint8_t alpha = 255;
    const std::uint8_t* prior = nullptr;
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = &raw[static_cast<std::size_t>(y) * (rowBytes + 1)];
        const bool ok = channels_ == 4 ? unfilter<4>(row[0], row + 1, prior, rowBytes)
                                       : unfilter<3>(row[0], row + 1, prior, rowBytes);
        if (!ok) return false;
        const std::uint8_t* in = row + 1;
        // The next row's filter needs this one unfiltered but still in file order, which holds
        // because the channel swap writes to dst and not to raw.
        prior = in;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * pitch;
        // ARGB8888 lies in memory as B, G, R, A.
        if (channels_ == 4) {
            for (int x = 0; x < width_; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
                alpha &= in[3];
            }
        } else {
            for (int x = 0; x < width_; ++x, in += 3, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            }
        }
    }
    if (opaque) *opaque = alpha == 255;
    return true;
}

} // namespace engine::sdl
