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

// The surface's pixels as RGBA32 rows, pitch bytes apart.
bool readSurface(SDL_Surface* surface, void* rgba, int pitch) {
    if (SDL_LockSurface(surface) != 0) return false;
    bool ok = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                SDL_PIXELFORMAT_RGBA32, rgba, pitch) == 0;
    SDL_UnlockSurface(surface);
    if (ok) return true;
    // A format SDL cannot convert in place (e.g. with a palette).
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (converted == nullptr) return false;
    for (int y = 0; y < converted->h; ++y)
        std::memcpy(static_cast<std::uint8_t*>(rgba) + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch),
                    static_cast<const std::uint8_t*>(converted->pixels) + static_cast<std::size_t>(y) * converted->pitch,
                    static_cast<std::size_t>(converted->w) * 4);
    SDL_FreeSurface(converted);
    return true;
}

// The memory of an encoding: the rows, the file and the deflater. Left
// uninitialised: only the bytes written are ever touched. Kept from one
// encoding to the next on the thread that writes captures, which come in
// series (a script's frames): fresh pages cost a fault each, as much as the
// deflating itself on a virtual machine.
class PngBuffers {
public:
    PngBuffers() = default;
    PngBuffers(const PngBuffers&) = delete;
    PngBuffers& operator=(const PngBuffers&) = delete;
    ~PngBuffers() {
        if (deflater_ != nullptr) libdeflate_free_compressor(deflater_);
    }

    std::uint8_t* rows(std::size_t n) { return grow(rows_, rowsSize_, n); }
    std::uint8_t* file(std::size_t n) { return grow(file_, fileSize_, n); }
    const std::uint8_t* rows() const { return rows_.get(); }
    const std::uint8_t* file() const { return file_.get(); }
    libdeflate_compressor* deflater(int level) {
        if (deflater_ != nullptr && level_ == level) return deflater_;
        if (deflater_ != nullptr) libdeflate_free_compressor(deflater_);
        deflater_ = libdeflate_alloc_compressor(level);
        level_ = level;
        return deflater_;
    }

private:
    static std::uint8_t* grow(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& size, std::size_t n) {
        if (n > size) {
            buffer.reset(new (std::nothrow) std::uint8_t[n]);
            size = buffer ? n : 0;
        }
        return buffer.get();
    }
    std::unique_ptr<std::uint8_t[]> rows_, file_;
    std::size_t rowsSize_ = 0, fileSize_ = 0;
    libdeflate_compressor* deflater_ = nullptr;
    int level_ = 0;
};

// The picture as PNG rows in buffers.rows(): a filter byte (0, none) before
// each row of RGBA bytes, read to just after it. Unfiltered rows deflate
// smaller than filtered ones for the game's flat-coloured scenes, and cost
// nothing to make. Returns the rows' size, 0 on failure.
std::size_t readRows(int width, int height, const PixelReader& read, PngBuffers& buffers) {
    if (width <= 0 || height <= 0) return 0;
    const std::size_t stride = static_cast<std::size_t>(width) * 4 + 1;
    const std::size_t rowsSize = stride * static_cast<std::size_t>(height);
    std::uint8_t* rows = buffers.rows(rowsSize);
    if (rows == nullptr || !read(rows + 1, static_cast<int>(stride))) return 0;
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y) * stride] = 0;
    return rowsSize;
}

// The whole file in buffers.file(), the rows deflated straight into its
// place; its size in `size`.
bool encodePng(int width, int height, std::size_t rowsSize, PngCompression compression, PngBuffers& buffers,
               std::size_t& size) {
    const std::uint8_t* rows = buffers.rows();
    // libdeflate's level 1 is its quickest; at 6 the files are within a few
    // per cent of its smallest, in a third of the time of levels 8 and 9.
    libdeflate_compressor* deflater = buffers.deflater(compression == PngCompression::Fast ? 1 : 6);
    if (deflater == nullptr) return false;
    const std::size_t bound = libdeflate_zlib_compress_bound(deflater, rowsSize);
    std::uint8_t* png = buffers.file(8 + 25 + 12 + bound + 12);
    if (png == nullptr) return false;
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::memcpy(png, signature, 8);
    std::uint8_t* at = png + 8;
    put32(at + 8, static_cast<std::uint32_t>(width));
    put32(at + 12, static_cast<std::uint32_t>(height));
    const std::uint8_t format[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, filter method 0, no interlace
    std::memcpy(at + 16, format, 5);
    at += sealChunk(at, "IHDR", 13);
    const std::size_t deflated = libdeflate_zlib_compress(deflater, rows, rowsSize, at + 8, bound);
    if (deflated == 0) return false;
    at += sealChunk(at, "IDAT", deflated);
    at += sealChunk(at, "IEND", 0);
    size = static_cast<std::size_t>(at - png);
    return true;
}

} // namespace

bool savePng(SDL_Surface* surface, const std::string& path, PngCompression compression) {
    if (surface == nullptr) return false;
    return savePng(surface->w, surface->h, [surface](void* rgba, int pitch) { return readSurface(surface, rgba, pitch); },
                   path, compression);
}

bool savePng(int width, int height, const PixelReader& read, const std::string& path, PngCompression compression) {
    if (path.empty()) return false;
    // Captures keep their thread's buffers for the next one; a kept
    // picture (rare, off the frame) gives its memory back.
    thread_local PngBuffers forCaptures;
    PngBuffers once;
    PngBuffers& buffers = compression == PngCompression::Fast ? forCaptures : once;
    const std::size_t rowsSize = readRows(width, height, read, buffers);
    if (rowsSize == 0) {
        QB_LOGE("cannot read picture %s: %s", path.c_str(), SDL_GetError());
        return false;
    }
    static std::atomic<unsigned> serial{0};
    const std::string tmp = path + ".tmp" + std::to_string(getpid()) + "." + std::to_string(serial++);
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (f == nullptr) {
        QB_LOGE("cannot write picture %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    std::size_t size = 0;
    const bool encoded = encodePng(width, height, rowsSize, compression, buffers, size);
    if (!encoded) QB_LOGE("cannot encode picture %s: %s", path.c_str(), SDL_GetError());
    const bool written = encoded && std::fwrite(buffers.file(), 1, size, f) == size;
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

// Takes over the surface: the worker frees it whether or not the save succeeds, so the caller must
// not touch it afterwards.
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
        // stop_ ends the thread only once the queue is empty, so pictures queued before
        // destruction are still written.
        if (jobs_.empty()) {
            if (stop_) return;
            continue;
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set under the same lock as the pop, so that pending() and waitIdle() do not miss the job
        // in hand.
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
                // The poster runs unlocked, since it may call back into this object, and the mutex
                // cannot be locked twice by one thread.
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
    // The callbacks were swapped out under the lock and run without it, so they may queue further
    // pictures.
    for (auto& f : ready) f();
    return static_cast<int>(ready.size());
}

void AsyncPngWriter::waitIdle() {
    std::unique_lock<std::mutex> lock(mu_);
    // Waits for the files, not for callbacks: without a poster those still need a poll().
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

std::size_t AsyncPngWriter::pending() const {
    std::lock_guard<std::mutex> lock(mu_);
    return jobs_.size() + (busy_ ? 1 : 0);
}

} // namespace engine::sdl
