// Small deterministic building blocks for the sound generator: oscillators,
// envelopes, a seeded noise source and biquad filters. Everything works on
// float samples at one fixed rate; nothing reads a clock or an unseeded
// random source, so the same code always renders the same samples.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qbsound {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Mono = std::vector<float>;

struct Stereo {
    Mono left;
    Mono right;
};

inline std::size_t samplesFor(double seconds) {
    return static_cast<std::size_t>(std::llround(seconds * kRate));
}

inline double midiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// xorshift64*: fast, seedable and the same on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ULL) {}
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    double bipolar() { return uniform() * 2.0 - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    std::uint64_t state_;
};

// Attack-decay-sustain-release envelope evaluated at time t (seconds) for a
// note held for `hold` seconds; the release starts when the hold ends.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.2;

    double at(double t, double hold) const {
        auto held = [&](double u) {
            if (u < 0.0) return 0.0;
            if (u < attack) return u / attack;
            u -= attack;
            if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
            return sustain;
        };
        if (t < hold) return held(t);
        double r = t - hold;
        if (r >= release) return 0.0;
        return held(hold) * (1.0 - r / release);
    }
    double length(double hold) const { return hold + release; }
};

// A smooth attack followed by an exponential decay with time constant tau;
// the usual shape of plucked, struck and tapped sounds.
inline double pluck(double t, double attack, double tau) {
    if (t < 0.0) return 0.0;
    double a = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    return a * std::exp(-t / tau);
}

// Raised-cosine window over [0, len]: 0 at both ends, 1 in the middle.
inline double hann(double t, double len) {
    if (t <= 0.0 || t >= len) return 0.0;
    return 0.5 - 0.5 * std::cos(kTwoPi * t / len);
}

// Linear interpolation through (time, value) breakpoints, held at the ends.
struct Curve {
    std::vector<std::pair<double, double>> points;
    double at(double t) const {
        if (points.empty()) return 0.0;
        if (t <= points.front().first) return points.front().second;
        for (std::size_t i = 1; i < points.size(); ++i) {
            if (t <= points[i].first) {
                const auto& [t0, v0] = points[i - 1];
                const auto& [t1, v1] = points[i];
                double u = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0;
                return v0 + (v1 - v0) * u;
            }
        }
        return points.back().second;
    }
};

// RBJ biquad. Coefficients may be recomputed every sample for sweeps.
class Biquad {
public:
    enum class Kind { LowPass, HighPass, BandPass, Peak };

    void set(Kind kind, double freq, double q, double gainDb = 0.0) {
        freq = std::clamp(freq, 10.0, kRate * 0.45);
        double w0 = kTwoPi * freq / kRate;
        double cw = std::cos(w0);
        double alpha = std::sin(w0) / (2.0 * q);
        double a0 = 1.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
        switch (kind) {
        case Kind::LowPass:
            b0 = (1.0 - cw) / 2.0; b1 = 1.0 - cw; b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case Kind::HighPass:
            b0 = (1.0 + cw) / 2.0; b1 = -(1.0 + cw); b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case Kind::BandPass:  // 0 dB peak gain
            b0 = alpha; b1 = 0.0; b2 = -alpha;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case Kind::Peak: {
            double a = std::pow(10.0, gainDb / 40.0);
            b0 = 1.0 + alpha * a; b1 = -2.0 * cw; b2 = 1.0 - alpha * a;
            a0 = 1.0 + alpha / a; a1 = -2.0 * cw; a2 = 1.0 - alpha / a;
            break;
        }
        }
        b0_ = b0 / a0; b1_ = b1 / a0; b2_ = b2 / a0; a1_ = a1 / a0; a2_ = a2 / a0;
    }

    double process(double x) {
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double z1_ = 0.0, z2_ = 0.0;
};

// One-pole smoothing low-pass, cheap enough for control signals.
class OnePole {
public:
    explicit OnePole(double cutoffHz = 1000.0) { setCutoff(cutoffHz); }
    void setCutoff(double hz) { a_ = std::exp(-kTwoPi * hz / kRate); }
    double process(double x) { return y_ = (1.0 - a_) * x + a_ * y_; }

private:
    double a_ = 0.0;
    double y_ = 0.0;
};

// Band-limited sawtooth by additive synthesis: harmonics up to `maxHz`,
// amplitudes 1/k (with an extra roll-off `tilt` per harmonic).
inline double additiveSaw(double phase, double f0, double maxHz, double tilt = 1.0) {
    double s = 0.0;
    int n = std::max(1, static_cast<int>(maxHz / std::max(f0, 1.0)));
    double g = 1.0;
    for (int k = 1; k <= n; ++k) {
        s += g * std::sin(phase * k) / k;
        g *= tilt;
    }
    return s;
}

inline double peakOf(const Mono& m) {
    double p = 0.0;
    for (float v : m) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

// Scales the samples so that the loudest one sits at `peakDb` dBFS.
inline void normalize(Mono& m, double peakDb) {
    double p = peakOf(m);
    if (p <= 0.0) return;
    double g = std::pow(10.0, peakDb / 20.0) / p;
    for (float& v : m) v = static_cast<float>(v * g);
}

inline void normalize(Stereo& s, double peakDb) {
    double p = std::max(peakOf(s.left), peakOf(s.right));
    if (p <= 0.0) return;
    double g = std::pow(10.0, peakDb / 20.0) / p;
    for (float& v : s.left) v = static_cast<float>(v * g);
    for (float& v : s.right) v = static_cast<float>(v * g);
}

// Short linear fades at both ends so that no sound starts or stops with a click.
inline void fadeEdges(Mono& m, double inSec, double outSec) {
    std::size_t fin = std::min(m.size(), samplesFor(inSec));
    std::size_t fout = std::min(m.size(), samplesFor(outSec));
    for (std::size_t i = 0; i < fin; ++i) m[i] = static_cast<float>(m[i] * (double(i) / fin));
    for (std::size_t i = 0; i < fout; ++i) {
        std::size_t j = m.size() - 1 - i;
        m[j] = static_cast<float>(m[j] * (double(i) / fout));
    }
}

}  // namespace qbsound
