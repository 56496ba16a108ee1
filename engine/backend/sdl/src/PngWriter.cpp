#include "engine/sdl/PngWriter.h"

#include "engine/Log.h"
#include "engine/sdl/SdlSystem.h"

#include <libdeflate.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>

namespace engine::sdl {

namespace {

void put32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Completes the chunk whose n data bytes are already at at + 8: length,
// type and CRC around them. Returns the chunk's whole size.
std::size_t sealChunk(std::uint8_t* at, const char (&type)[5], std::size_t n) {
    put32(at, static_cast<std::uint32_t>(n));
    std::memcpy(at + 4, type, 4);
    put32(at + 8 + n, static_cast<std::uint32_t>(libdeflate_crc32(0, at + 4, n + 4)));
    return n + 12;
}

// The surface as PNG rows: a filter byte (0, none) before each row of RGBA
// bytes. Unfiltered rows deflate smaller than filtered ones for the game's
// flat-coloured scenes, and cost nothing to make.
bool rawRows(SDL_Surface* surface, std::uint8_t* rows) {
    const std::size_t stride = static_cast<std::size_t>(surface->w) * 4 + 1;
    for (int y = 0; y < surface->h; ++y) rows[static_cast<std::size_t>(y) * stride] = 0;
    // Each row is converted to just after its filter byte.
    if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGBA32, rows + 1, static_cast<int>(stride)) == 0)
        return true;
    // A format SDL cannot convert in place (e.g. with a palette).
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (rgba == nullptr) return false;
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(rows + static_cast<std::size_t>(y) * stride + 1,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    stride - 1);
    SDL_FreeSurface(rgba);
    return true;
}

// The whole file in one buffer, deflated straight into its place. Buffers
// are left uninitialised: only the bytes written are ever touched.
bool encodePng(SDL_Surface* surface, PngCompression compression, std::unique_ptr<std::uint8_t[]>& png,
               std::size_t& size) {
    if (surface->w <= 0 || surface->h <= 0) return false;
    const std::size_t rowsSize = (static_cast<std::size_t>(surface->w) * 4 + 1) * static_cast<std::size_t>(surface->h);
    std::unique_ptr<std::uint8_t[]> rows(new (std::nothrow) std::uint8_t[rowsSize]);
    if (!rows || SDL_LockSurface(surface) != 0) return false;
    const bool converted = rawRows(surface, rows.get());
    SDL_UnlockSurface(surface);
    if (!converted) return false;
    // libdeflate's level 1 is its quickest; at 6 the files are within a few
    // per cent of its smallest, in a third of the time of levels 8 and 9.
    const int level = compression == PngCompression::Fast ? 1 : 6;
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> deflater(
        libdeflate_alloc_compressor(level), libdeflate_free_compressor);
    if (!deflater) return false;
    const std::size_t bound = libdeflate_zlib_compress_bound(deflater.get(), rowsSize);
    png.reset(new (std::nothrow) std::uint8_t[8 + 25 + 12 + bound + 12]);
    if (!png) return false;
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::memcpy(png.get(), signature, 8);
    std::uint8_t* at = png.get() + 8;
    put32(at + 8, static_cast<std::uint32_t>(surface->w));
    put32(at + 12, static_cast<std::uint32_t>(surface->h));
    const std::uint8_t format[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, filter method 0, no interlace
    std::memcpy(at + 16, format, 5);
    at += sealChunk(at, "IHDR", 13);
    const std::size_t deflated = libdeflate_zlib_compress(deflater.get(), rows.get(), rowsSize, at + 8, bound);
    if (deflated == 0) return false;
    at += sealChunk(at, "IDAT", deflated);
    at += sealChunk(at, "IEND", 0);
    size = static_cast<std::size_t>(at - png.get());
    return true;
}

} // namespace

bool savePng(SDL_Surface* surface, const std::string& path, PngCompression compression) {
    if (surface == nullptr || path.empty()) return false;
    static std::atomic<unsigned> serial{0};
    const std::string tmp = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(serial++);
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) {
        QB_LOGE("cannot write picture %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    std::unique_ptr<std::uint8_t[]> png;
    std::size_t size = 0;
    const bool encoded = encodePng(surface, compression, png, size);
    if (!encoded) QB_LOGE("cannot encode picture %s: %s", path.c_str(), SDL_GetError());
    const bool written = encoded && std::fwrite(png.get(), 1, size, f) == size;
    if (std::fclose(f) != 0 || !written) {
        if (encoded) QB_LOGE("cannot write picture %s: %s", path.c_str(), std::strerror(errno));
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        QB_LOGE("cannot move picture into place: %s", path.c_str());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

AsyncPngWriter::AsyncPngWriter() : system_(std::make_unique<SdlSystem>(SdlSystem::Images)) {
    worker_ = std::thread([this] { run(); });
}

AsyncPngWriter::~AsyncPngWriter() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    worker_.join();
    for (Job& j : jobs_) SDL_FreeSurface(j.surface); // none remain: the worker drains the queue
}

void AsyncPngWriter::setPoster(Poster poster) {
    std::lock_guard<std::mutex> lock(mu_);
    poster_ = std::move(poster);
}

void AsyncPngWriter::write(SDL_Surface* surface, const std::string& path, Done done) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        jobs_.push_back({surface, path, std::move(done)});
    }
    cv_.notify_one();
}

void AsyncPngWriter::run() {
    std::unique_lock<std::mutex> lock(mu_);
    while (true) {
        cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            if (stop_) return;
            continue;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        const bool ok = savePng(job.surface, job.path);
        SDL_FreeSurface(job.surface);
        lock.lock();
        busy_ = false;
        if (job.done) {
            auto report = [done = std::move(job.done), ok, path = job.path] { done(ok, path); };
            if (poster_) {
                Poster p = poster_;
                lock.unlock();
                p(std::move(report));
                lock.lock();
            } else {
                done_.push_back(std::move(report));
            }
        }
        if (jobs_.empty()) idle_.notify_all();
    }
}

int AsyncPngWriter::poll() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(mu_);
        ready.swap(done_);
    }
    for (auto& f : ready) f();
    return static_cast<int>(ready.size());
}

void AsyncPngWriter::waitIdle() {
    std::unique_lock<std::mutex> lock(mu_);
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

std::size_t AsyncPngWriter::pending() const {
    std::lock_guard<std::mutex> lock(mu_);
    return jobs_.size() + (busy_ ? 1 : 0);
}

} // namespace engine::sdl
