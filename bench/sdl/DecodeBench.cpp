// Decoding the game's picture sheets (every PNG of the built resources'
// hd/ folder) into 32-bit ARGB pixels on one thread, file read included:
//   BM_DecodeSheets/PngReader  the engine's reader (libdeflate), as the game loads them;
//   BM_DecodeSheets/libpng     libpng's simplified reader into the same pixels;
//   BM_DecodeSheets/SdlImage   SDL_image (libpng) and a conversion to ARGB, the earlier loader.
// Each repetition decodes every sheet once; min / median / max over the
// repetitions. The three must give the same pixels (checked first).
// QB_BENCH_SHEETS=DIR decodes the PNGs of another folder (another build's
// sheets, say). On a busy machine --benchmark_enable_random_interleaving=true
// lets the decoders take turns, so that a drift in speed falls on all.
#include "engine/sdl/PngReader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifndef QB_RESOURCE_DIR
#define QB_RESOURCE_DIR ""
#endif

namespace {

const std::vector<std::string>& sheets() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> out;
        const char* other = std::getenv("QB_BENCH_SHEETS");
        const std::string dir = other && *other ? other : std::string(QB_RESOURCE_DIR) + "/hd";
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().extension() == ".png") out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }();
    return files;
}

// Decodes a file into ARGB8888 rows of width × 4 bytes; false on failure.
using Decoder = bool (*)(const std::string& path, std::vector<std::uint8_t>& pixels);

bool withPngReader(const std::string& path, std::vector<std::uint8_t>& pixels) {
    engine::sdl::PngReader png;
    if (!png.open(path)) return false;
    pixels.resize(static_cast<std::size_t>(png.width()) * 4 * static_cast<std::size_t>(png.height()));
    bool opaque = false;
    return png.decode(pixels.data(), png.width() * 4, &opaque);
}

bool withLibpng(const std::string& path, std::vector<std::uint8_t>& pixels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_BGRA; // ARGB8888 on a little-endian machine
    pixels.resize(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool withSdlImage(const std::string& path, std::vector<std::uint8_t>& pixels) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (s == nullptr) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (argb == nullptr) return false;
    pixels.resize(static_cast<std::size_t>(argb->w) * 4 * static_cast<std::size_t>(argb->h));
    for (int y = 0; y < argb->h; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * argb->w * 4,
                    static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch,
                    static_cast<std::size_t>(argb->w) * 4);
    SDL_FreeSurface(argb);
    return true;
}

const Decoder kDecoders[] = {withPngReader, withLibpng, withSdlImage};

// Every decoder gives the engine reader's pixels for every sheet.
bool decodersAgree() {
    static const bool same = [] {
        std::vector<std::uint8_t> want, got;
        for (const std::string& f : sheets()) {
            if (!withPngReader(f, want)) return false;
            for (Decoder d : kDecoders)
                if (!d(f, got) || got != want) return false;
        }
        return true;
    }();
    return same;
}

void BM_DecodeSheets(benchmark::State& state, Decoder decode) {
    if (sheets().empty()) {
        state.SkipWithError("no sheets: build the resources first");
        return;
    }
    if (!decodersAgree()) {
        state.SkipWithError("the decoders give different pixels");
        return;
    }
    std::vector<std::vector<std::uint8_t>> pixels(sheets().size());
    double bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (std::size_t i = 0; i < sheets().size(); ++i) {
            if (!decode(sheets()[i], pixels[i])) state.SkipWithError("a sheet could not be decoded");
            bytes += static_cast<double>(pixels[i].size());
        }
    }
    state.counters["sheets"] = static_cast<double>(sheets().size());
    state.counters["decoded_MiB"] = bytes / (1024.0 * 1024.0);
}

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double most(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void repeated(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(7)
        ->ComputeStatistics("min", least)
        ->ComputeStatistics("max", most);
}
BENCHMARK_CAPTURE(BM_DecodeSheets, PngReader, withPngReader)->Apply(repeated);
BENCHMARK_CAPTURE(BM_DecodeSheets, libpng, withLibpng)->Apply(repeated);
BENCHMARK_CAPTURE(BM_DecodeSheets, SdlImage, withSdlImage)->Apply(repeated);

} // namespace

BENCHMARK_MAIN();
