#include <gtest/gtest.h>
#include <mpg123.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Mp3.h"
#include "Sounds.h"

namespace {

using namespace qbsound;

struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<float> interleaved;
    std::size_t frames() const { return channels ? interleaved.size() / channels : 0; }
};

bool decode(const std::string& path, Decoded* out, std::string* err) {
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    if (!mh) { *err = "mpg123_new"; return false; }
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, kRate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    bool ok = false;
    if (mpg123_open(mh, path.c_str()) == MPG123_OK) {
        long rate = 0; int ch = 0, enc = 0;
        if (mpg123_getformat(mh, &rate, &ch, &enc) == MPG123_OK) {
            out->rate = rate;
            out->channels = ch;
            std::vector<unsigned char> buf(1 << 16);
            int rc = MPG123_OK;
            while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) {
                size_t done = 0;
                rc = mpg123_read(mh, buf.data(), buf.size(), &done);
                const float* f = reinterpret_cast<const float*>(buf.data());
                out->interleaved.insert(out->interleaved.end(), f, f + done / sizeof(float));
            }
            ok = rc == MPG123_DONE;
            if (!ok) *err = mpg123_plain_strerror(rc);
        }
        mpg123_close(mh);
    } else {
        *err = "cannot open " + path;
    }
    mpg123_delete(mh);
    return ok;
}

double peakDb(const std::vector<float>& v) {
    double p = 0.0;
    for (float x : v) p = std::max(p, double(std::fabs(x)));
    return 20.0 * std::log10(std::max(p, 1e-9));
}

// Share of the signal's energy that passes a band-pass made of a high-pass at
// `lo` and a low-pass at `hi` (each two cascaded biquads).
double bandShare(const Mono& m, double lo, double hi) {
    Biquad h1, h2, l1, l2;
    h1.set(Biquad::Kind::HighPass, lo, 0.707); h2.set(Biquad::Kind::HighPass, lo, 0.707);
    l1.set(Biquad::Kind::LowPass, hi, 0.707); l2.set(Biquad::Kind::LowPass, hi, 0.707);
    double all = 0.0, band = 0.0;
    for (float x : m) {
        double y = l2.process(l1.process(h2.process(h1.process(x))));
        all += double(x) * x;
        band += y * y;
    }
    return all > 0.0 ? band / all : 0.0;
}

class Sounds : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sounds_ = new std::vector<Sound>(renderAll());
        dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                         ("qb_sound_test_" + std::to_string(::getpid())));
        std::filesystem::create_directories(*dir_);
        for (const auto& s : *sounds_) {
            std::string err;
            ASSERT_TRUE(writeMp3(s, (*dir_ / s.file).string(), &err)) << err;
        }
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        std::filesystem::remove_all(*dir_, ec);
        delete sounds_;
        delete dir_;
    }
    static const Sound* find(const std::string& file) {
        for (const auto& s : *sounds_)
            if (s.file == file) return &s;
        return nullptr;
    }
    static std::vector<Sound>* sounds_;
    static std::filesystem::path* dir_;
};
std::vector<Sound>* Sounds::sounds_ = nullptr;
std::filesystem::path* Sounds::dir_ = nullptr;

TEST_F(Sounds, EveryNameOfTheGameIsRendered) {
    const std::vector<std::string> names{
        "BGM.mp3", "asobu_01.mp3", "asobu_02.mp3", "button.mp3", "cancel.mp3", "cat_tsuujou.mp3",
        "cat_unari.mp3", "dooropen.mp3", "eat.mp3", "mofumofu.mp3", "register.mp3", "result_failure.mp3",
        "result_succeed.mp3", "toujou.mp3", "tvneko.mp3", "pageturn1.mp3", "camera-shutter.mp3"};
    for (const auto& n : names) EXPECT_NE(find(n), nullptr) << n;
    EXPECT_EQ(sounds_->size(), names.size());
}

// Each file decodes as 44.1 kHz MP3 of the rendered length (the Info frame
// lets a gapless decoder drop the encoder delay and padding), at a
// comfortable level that does not clip.
TEST_F(Sounds, DecodeAtTheRenderedLengthAndLevel) {
    for (const auto& s : *sounds_) {
        SCOPED_TRACE(s.file);
        Decoded d;
        std::string err;
        ASSERT_TRUE(decode((*dir_ / s.file).string(), &d, &err)) << err;
        EXPECT_EQ(d.rate, kRate);
        EXPECT_EQ(d.channels, s.stereo ? 2 : 1);
        EXPECT_NEAR(double(d.frames()), double(s.pcm.left.size()), 2.0);
        double p = peakDb(d.interleaved);
        EXPECT_LT(p, -1.0);
        EXPECT_GT(p, -6.0);
        double rms = 0.0;
        for (float x : d.interleaved) rms += double(x) * x;
        rms = std::sqrt(rms / std::max<std::size_t>(1, d.interleaved.size()));
        EXPECT_GT(20.0 * std::log10(rms), -40.0) << "nearly silent";
    }
}

// Durations that fit what each sound is for: clicks are short, jingles and
// voices last about a second, the purr a few breaths.
TEST_F(Sounds, DurationsFitTheirUse) {
    const std::map<std::string, std::pair<double, double>> range{
        {"button.mp3", {0.03, 0.2}},        {"cancel.mp3", {0.1, 0.5}},
        {"camera-shutter.mp3", {0.15, 0.6}}, {"pageturn1.mp3", {0.2, 0.7}},
        {"asobu_01.mp3", {0.3, 1.2}},        {"asobu_02.mp3", {0.2, 1.0}},
        {"cat_tsuujou.mp3", {0.5, 1.5}},     {"cat_unari.mp3", {0.8, 2.5}},
        {"dooropen.mp3", {0.6, 1.6}},        {"eat.mp3", {1.0, 3.0}},
        {"mofumofu.mp3", {1.5, 4.0}},        {"register.mp3", {0.5, 1.5}},
        {"result_failure.mp3", {1.0, 2.5}},  {"result_succeed.mp3", {1.0, 2.5}},
        {"toujou.mp3", {0.8, 2.0}},          {"tvneko.mp3", {1.0, 2.5}},
    };
    for (const auto& [file, r] : range) {
        const Sound* s = find(file);
        ASSERT_NE(s, nullptr) << file;
        double sec = double(s->pcm.left.size()) / kRate;
        EXPECT_GE(sec, r.first) << file;
        EXPECT_LE(sec, r.second) << file;
    }
}

// Where the energy sits: the purr and the growl are low, the meow sits in the
// voice band, the bells of the register and the toy are bright.
TEST_F(Sounds, SpectraMatchWhatTheyAre) {
    struct Band { const char* file; double lo, hi, minShare; };
    const Band bands[] = {
        {"mofumofu.mp3", 20, 1000, 0.7},
        {"cat_unari.mp3", 60, 1500, 0.6},
        {"cat_tsuujou.mp3", 350, 4000, 0.7},
        {"asobu_01.mp3", 2500, 16000, 0.6},
        {"register.mp3", 1500, 16000, 0.5},
    };
    for (const auto& b : bands) {
        const Sound* s = find(b.file);
        ASSERT_NE(s, nullptr) << b.file;
        EXPECT_GE(bandShare(s->pcm.left, b.lo, b.hi), b.minShare) << b.file;
    }
}

// The music is at least a minute long and loops without a seam: the step
// from its last sample back to its first is no bigger than the steps inside.
TEST_F(Sounds, MusicLoopsSeamlessly) {
    const Sound* s = find("BGM.mp3");
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->stereo);
    EXPECT_GE(double(s->pcm.left.size()) / kRate, 60.0);
    EXPECT_EQ(s->pcm.left.size(), bgmLoopSamples());
    for (const Mono* ch : {&s->pcm.left, &s->pcm.right}) {
        const Mono& m = *ch;
        double maxStep = 0.0;
        for (std::size_t i = 1; i < m.size(); ++i) maxStep = std::max(maxStep, double(std::fabs(m[i] - m[i - 1])));
        double wrap = std::fabs(m.front() - m.back());
        EXPECT_LE(wrap, maxStep * 0.5);
        // Sound is already playing at the loop point (no silence gap).
        double headEnergy = 0.0;
        for (std::size_t i = 0; i < 2205; ++i) headEnergy += double(m[i]) * m[i];
        EXPECT_GT(headEnergy / 2205.0, 1e-5);
    }
}

}  // namespace
