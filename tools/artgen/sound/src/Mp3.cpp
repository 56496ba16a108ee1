/*
 * Encodes the sound with LAME in blocks of 8192 samples, gathers the whole stream in memory and
 * only then touches the disk. The LAME calls depend on their order: settings, lame_init_params,
 * encoding, flush, then the tag frame copied over the start of the buffer. The bytes go to a
 * temporary file that is renamed onto the target.
 */
#include "Mp3.h"

#include <lame/lame.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace qbsound {
namespace {

struct LameDeleter {
    void operator()(lame_global_flags* g) const { lame_close(g); }
};
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool writeMp3(const Sound& sound, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    // The loop reads both channels with the left one's length, so a right channel of another size
    // is dropped and the sound is encoded as mono.
    const bool stereo = sound.stereo && sound.pcm.right.size() == sound.pcm.left.size();
    const std::size_t n = sound.pcm.left.size();
    if (n == 0) return fail("no samples");

    std::unique_ptr<lame_global_flags, LameDeleter> gf(lame_init());
    if (!gf) return fail("lame_init failed");
    lame_set_in_samplerate(gf.get(), kRate);
    lame_set_out_samplerate(gf.get(), kRate);
    lame_set_num_channels(gf.get(), stereo ? 2 : 1);
    lame_set_mode(gf.get(), stereo ? JOINT_STEREO : MONO);
    lame_set_brate(gf.get(), sound.kbps);
    lame_set_VBR(gf.get(), vbr_off);
    lame_set_quality(gf.get(), 5);
    lame_set_bWriteVbrTag(gf.get(), 1);
    lame_set_write_id3tag_automatic(gf.get(), 0);
    if (lame_init_params(gf.get()) < 0) return fail("lame_init_params failed");

    std::vector<unsigned char> mp3;
    // LAME's worst case for n samples is 1.25 * n + 7200 bytes, here 17440; the flush call reuses
    // the same buffer.
    std::vector<unsigned char> chunk(static_cast<std::size_t>(1.25 * 8192 + 7200));
    const std::size_t block = 8192;
    for (std::size_t i = 0; i < n; i += block) {
        int count = static_cast<int>(std::min(block, n - i));
        const float* l = sound.pcm.left.data() + i;
        const float* r = stereo ? sound.pcm.right.data() + i : l;
        int got = lame_encode_buffer_ieee_float(gf.get(), l, r, count, chunk.data(), static_cast<int>(chunk.size()));
        if (got < 0) return fail("encoding failed");
        mp3.insert(mp3.end(), chunk.begin(), chunk.begin() + got);
    }
    int got = lame_encode_flush(gf.get(), chunk.data(), static_cast<int>(chunk.size()));
    if (got < 0) return fail("flush failed");
    mp3.insert(mp3.end(), chunk.begin(), chunk.begin() + got);

    // The first frame of the stream was written as a placeholder for the
    // Info/LAME tag; fill it in now that delay and padding are known.
    std::vector<unsigned char> tag(8192);
    // Called after the flush, when the totals that go into the tag are final.
    std::size_t tagSize = lame_get_lametag_frame(gf.get(), tag.data(), tag.size());
    if (tagSize == 0 || tagSize > mp3.size()) return fail("no Info frame");
    std::copy(tag.begin(), tag.begin() + static_cast<std::ptrdiff_t>(tagSize), mp3.begin());

    std::string tmp = path + ".tmp";
    {
        std::unique_ptr<std::FILE, FileCloser> f(std::fopen(tmp.c_str(), "wb"));
        if (!f) return fail("cannot open for writing");
        if (std::fwrite(mp3.data(), 1, mp3.size(), f.get()) != mp3.size()) return fail("short write");
        // The closer discards the result of fclose, so buffered write errors have to surface here,
        // before the rename.
        if (std::fflush(f.get()) != 0) return fail("write failed");
    }
    // The target is replaced only after a complete write, so a failed run does not leave a
    // truncated file under its name.
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return fail("rename failed");
    }
    return true;
}

}  // namespace qbsound
