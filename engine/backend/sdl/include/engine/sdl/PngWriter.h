#pragma once
// Saving pictures as PNG, directly or on a worker thread.
//
// A save never leaves a half-written file under the final name: the picture
// is encoded into a temporary file next to it, which is then renamed over
// the target.
#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace engine::sdl {

class SdlSystem;

// How hard the encoder works at making the file small; the pixels are the
// same either way (8-bit RGBA, unfiltered rows, deflated with libdeflate).
//   Fast:  pictures looked at once — play-script captures, window shots,
//          test frames — several times quicker to write;
//   Small: the pictures the player keeps (album, sharing).
enum class PngCompression { Fast, Small };

// Encodes and writes now; false (and the old file untouched) on failure.
bool savePng(SDL_Surface* surface, const std::string& path, PngCompression compression = PngCompression::Small);

// The same for a picture of width × height pixels that `read` copies as
// RGBA32 rows, pitch bytes apart, straight into the encoder's memory (false
// when it cannot): a frame is written with no copy of it but that one.
using PixelReader = std::function<bool(void* rgba, int pitch)>;
bool savePng(int width, int height, const PixelReader& read, const std::string& path, PngCompression compression);

// Encodes PNGs off the frame. Completions are reported on the main thread:
// either through the poster (e.g. the director's main-thread queue) or, when
// none is set, when the main thread calls poll().
class AsyncPngWriter {
public:
    using Done = std::function<void(bool ok, const std::string& path)>;
    using Poster = std::function<void(std::function<void()>)>;

    AsyncPngWriter();
    // Finishes every queued picture before it returns (nothing is lost).
    ~AsyncPngWriter();
    AsyncPngWriter(const AsyncPngWriter&) = delete;
    AsyncPngWriter& operator=(const AsyncPngWriter&) = delete;

    // Must be thread-safe; called from the worker thread.
    void setPoster(Poster poster);
    // Takes ownership of the surface (null counts as a failed save).
    void write(SDL_Surface* surface, const std::string& path, Done done = {});
    // Runs the completions that are ready; returns how many ran. Main thread.
    int poll();
    // Blocks until every queued picture is written (completions still wait
    // for poll or the poster).
    void waitIdle();
    std::size_t pending() const;

private:
    struct Job {
        SDL_Surface* surface;
        std::string path;
        Done done;
    };
    void run();

    std::unique_ptr<SdlSystem> system_;
    mutable std::mutex mu_;
    std::condition_variable cv_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    std::deque<std::function<void()>> done_;
    Poster poster_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace engine::sdl
