/*
 * Synthesizes the sound effects and the looping music from code, with no sample files. Small
 * voices (tines, bells, brass, a formant voice) each return a mono buffer; the effect functions
 * layer these at start times in seconds, while the music places them by bar and eighth-note slot
 * in buffers that wrap at the loop end. Noise comes from generators with fixed seeds, so adding,
 * removing or reordering draws changes a sound. At the end, the effects are faded, levelled and
 * listed behind the music, which renders on a second thread.
 */
#include "Sounds.h"

#include <array>
#include <future>
#include <map>
#include <stdexcept>
#include <string_view>

namespace qbsound {
namespace {

constexpr double kPeakDb = -3.5;  // the encoder adds a few tenths of a dB

Mono silence(double seconds) { return Mono(samplesFor(seconds), 0.0f); }

// Grows dst when src runs past its end, so the silence a caller starts with is a minimum length,
// not a limit. Samples already mixed stay in place and the added ones start at zero.
void mixAt(Mono& dst, const Mono& src, double startSec, double gain = 1.0) {
    std::size_t off = samplesFor(startSec);
    if (dst.size() < off + src.size()) dst.resize(off + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[off + i] += static_cast<float>(src[i] * gain);
}

// Adds `src` into a loop of dst.size() samples, wrapping past the end.
void mixWrapped(Mono& dst, const Mono& src, std::size_t start, double gain) {
    // The length is the modulus, so dst must not be empty. A 2.2 s note started at 76.5 s in the
    // 76.8 s loop plays 0.3 s there and its other 1.9 s from the beginning.
    std::size_t n = dst.size();
    for (std::size_t i = 0; i < src.size(); ++i) dst[(start + i) % n] += static_cast<float>(src[i] * gain);
}

// ---------------------------------------------------------------- voices --

// A music-box tine: a bright FM tone whose brightness fades quickly, with a
// faint inharmonic partial for the metallic strike.
Mono musicBox(double f, double len = 2.2) {
    Mono out(samplesFor(len));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // The modulation depth starts at 1.62 and settles at 0.22 with a time constant of 70 ms,
        // so the strike is bright and the ring nearly a pure sine.
        double index = 1.4 * std::exp(-t / 0.07) + 0.22;
        double env = pluck(t, 0.0015, 0.75);
        double x = std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * 4.0 * f * t));
        x += 0.18 * std::sin(kTwoPi * 5.93 * f * t) * std::exp(-t / 0.04);
        // Stays at 1 until 70 % of the length, then falls in a straight line to zero: for 2.2 s it
        // begins at 1.54 s. Without it the still ringing tone would be cut off with a click.
        double tailFade = std::min(1.0, (len - t) / (0.3 * len));
        out[i] = static_cast<float>(x * env * tailFade);
    }
    return out;
}

// A soft piano-like note: a few slightly stretched harmonics, the higher ones
// dying away sooner.
Mono softPiano(double f, double len = 1.8, double tau = 1.2) {
    Mono out(samplesFor(len));
    constexpr int kPartials = 5;
    std::array<double, kPartials> amp{}, decay{}, freq{};
    // The partial tables are filled once, outside the sample loop. The second partial gets
    // amplitude 0.38 and decay 0.69 s at the default tau; the fifth gets 0.11 and 0.33 s and lies
    // 1 % sharp of a true harmonic.
    for (int k = 1; k <= kPartials; ++k) {
        amp[k - 1] = 1.0 / std::pow(k, 1.4);
        decay[k - 1] = tau / std::pow(k, 0.8);
        freq[k - 1] = f * k * (1.0 + 0.0004 * k * k);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        double a = std::min(1.0, t / 0.004);
        double x = 0.0;
        for (int k = 0; k < kPartials; ++k) x += amp[k] * std::exp(-t / decay[k]) * std::sin(kTwoPi * freq[k] * t);
        double tailFade = std::min(1.0, (len - t) / 0.15);
        out[i] = static_cast<float>(x * a * tailFade);
    }
    return out;
}

// A sine with an octave overtone that fades with a time constant of 0.3 s, so the note starts
// defined and ends round. The last 0.2 s ramp down to zero.
Mono softBass(double f, double len = 2.3) {
    Mono out(samplesFor(len));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        double x = std::sin(kTwoPi * f * t) + 0.25 * std::sin(kTwoPi * 2.0 * f * t) * std::exp(-t / 0.3);
        double tailFade = std::min(1.0, (len - t) / 0.2);
        out[i] = static_cast<float>(x * pluck(t, 0.008, 0.9) * tailFade);
    }
    return out;
}

// A warm sustained chord tone with a slow swell (the pad under the melody).
Mono padTone(double f, double len) {
    Mono out(samplesFor(len));
    Adsr env{0.5, 0.4, 0.8, 0.7};
    // The release starts this early so that it ends with the buffer. The shorter of the two
    // lengths used by the music, 1.8 s, gives a hold of 1.1 s, enough for the 0.9 s of attack and
    // decay.
    double hold = len - env.release;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // The second partial is slightly off the octave, so its phase drifts against the others
        // and the waveform of a long note keeps changing slowly.
        double x = std::sin(kTwoPi * f * t) + 0.3 * std::sin(kTwoPi * 2.003 * f * t) +
                   0.12 * std::sin(kTwoPi * 3.0 * f * t);
        out[i] = static_cast<float>(x * env.at(t, hold));
    }
    return out;
}

// A struck small bell (receipt chime, jingles): inharmonic partials.
Mono bell(double f, double len, double tau, double bright = 1.0) {
    static constexpr std::array<double, 5> ratio{1.0, 2.76, 5.40, 8.93, 13.34};
    static constexpr std::array<double, 5> amp{1.0, 0.55, 0.32, 0.18, 0.1};
    Mono out(samplesFor(len));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        double x = 0.0;
        for (std::size_t k = 0; k < ratio.size(); ++k) {
            double fk = f * ratio[k];
            // Leaving the loop is correct only because the ratios ascend. For E7 at about 2637 Hz
            // the fourth partial would lie near 23.5 kHz, so only the first three sound; this
            // keeps high partials from folding back as aliasing.
            if (fk > 18000.0) break;
            // Each partial decays faster than the one below: k = 2 falls four times as fast as the
            // fundamental. A bright value below 1 also weakens them by powers, so 0.6 scales k = 2
            // by 0.36.
            x += amp[k] * std::pow(bright, double(k)) * std::exp(-t * (1.0 + k * 1.5) / tau) * std::sin(kTwoPi * fk * t);
        }
        double tailFade = std::min(1.0, (len - t) / (0.3 * len));
        out[i] = static_cast<float>(x * std::min(1.0, t / 0.001) * tailFade);
    }
    return out;
}

// Brass-like tone for the fanfare: a band-limited saw through a low-pass that
// opens with the attack.
Mono brass(double f, double hold, double release = 0.25) {
    // The buffer covers hold plus release, so the envelope can finish its release inside it.
    Mono out(samplesFor(hold + release));
    Biquad lp;
    Adsr env{0.02, 0.12, 0.75, release};
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        double vib = 1.0 + 0.004 * std::sin(kTwoPi * 5.5 * t) * std::min(1.0, t / 0.2);
        // The phase is accumulated because vibrato changes the frequency from sample to sample;
        // computing it as f * t would distort the pitch more and more as t grows. The vibrato
        // itself reaches its full 0.4 % only after 0.2 s.
        phase += kTwoPi * f * vib / kRate;
        double e = env.at(t, hold);
        // The cutoff follows the envelope from 1.5 times the pitch when silent to 6.5 times at
        // full level, so loud moments are also the brightest.
        lp.set(Biquad::Kind::LowPass, f * (1.5 + 5.0 * e), 0.8);
        out[i] = static_cast<float>(lp.process(additiveSaw(phase, f, 9000.0)) * e);
    }
    return out;
}

// -------------------------------------------------------------- cat voice --

struct VoiceShape {
    // The curves are read at absolute seconds from the start of the voice, so their points must be
    // scaled along with len.
    Curve pitch;                // Hz
    Curve amp;                  // 0..1
    // Centre frequencies in Hz; entry k belongs with entry k of formantGain and formantQ.
    std::array<Curve, 3> formant;
    std::array<double, 3> formantGain{1.0, 0.7, 0.35};
    std::array<double, 3> formantQ{5.0, 7.0, 9.0};
    // Leaving this curve without points switches the filter off.
    Curve mouth;                // low-pass cutoff of the closed mouth ("m")
    double breath = 0.05;       // share of aspiration noise
    double jitter = 0.0;        // random pitch wobble (growls)
    // At 0.6 the amplitude swings between 1.0 and 0.4; at 0 the step is skipped.
    double rattle = 0.0;        // depth of fast amplitude roughness
    double rattleHz = 28.0;
    double len = 1.0;
    std::uint64_t seed = 1;
};

// A formant voice: a glottal saw with a pitch contour fed through three
// band-pass formants whose centres sweep, as a mouth opens and closes.
Mono voice(const VoiceShape& v) {
    Mono out(samplesFor(v.len));
    Rng rng(v.seed);
    // The filters, the smoother and the phases live outside the loop because they carry their
    // state from one sample to the next.
    std::array<Biquad, 3> bp;
    Biquad mouth;
    OnePole jitterSmooth(12.0);
    double phase = 0.0;
    double rattlePhase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // One smoothed random value drives both the pitch wobble and the rattle speed, so the two
        // drift together.
        double j = jitterSmooth.process(rng.bipolar());
        // With a jitter of 0.05, a smoothed value of 0.1 raises the pitch by 2 %. A steady 6 Hz
        // vibrato of 1.2 % is present even without jitter.
        double f0 = v.pitch.at(t) * (1.0 + v.jitter * j * 4.0) * (1.0 + 0.012 * std::sin(kTwoPi * 6.0 * t));
        phase += kTwoPi * f0 / kRate;
        double src = additiveSaw(phase, f0, 7000.0, 0.94) + v.breath * rng.bipolar() * 2.0;
        double y = 0.0;
        for (int k = 0; k < 3; ++k) {
            // The three formants run in parallel on the same source and are summed; their centres
            // are set anew for each sample because the curves move.
            bp[k].set(Biquad::Kind::BandPass, v.formant[k].at(t), v.formantQ[k]);
            y += v.formantGain[k] * bp[k].process(src);
        }
        if (!v.mouth.points.empty()) {
            mouth.set(Biquad::Kind::LowPass, v.mouth.at(t), 0.7);
            y = mouth.process(y);
        }
        double a = v.amp.at(t);
        if (v.rattle > 0.0) {
            rattlePhase += kTwoPi * v.rattleHz * (1.0 + 0.3 * j) / kRate;
            a *= 1.0 - v.rattle * (0.5 + 0.5 * std::sin(rattlePhase));
        }
        out[i] = static_cast<float>(y * a);
    }
    return out;
}

// Larger pitchScale values raise only the pitch contour; the formants keep their frequencies, so
// the mouth shape stays the same. The length scale stretches each curve.
Mono meow(double pitchScale = 1.0, double lenScale = 1.0, std::uint64_t seed = 7) {
    VoiceShape v;
    double L = 0.82 * lenScale;
    // Turns a fraction of the meow into seconds. At lenScale 0.7 the length is 0.574 s, so the
    // pitch peak at 0.3 falls at about 0.17 s.
    auto T = [&](double u) { return u * L; };
    v.len = L;
    v.seed = seed;
    v.pitch.points = {{T(0.0), 520 * pitchScale}, {T(0.3), 760 * pitchScale},
                      {T(0.55), 700 * pitchScale}, {T(1.0), 430 * pitchScale}};
    v.amp.points = {{T(0.0), 0.0}, {T(0.08), 0.55}, {T(0.3), 1.0}, {T(0.7), 0.8}, {T(1.0), 0.0}};
    // "m" -> "i/e" -> "a" -> "o/u": the mouth opens wide and rounds off.
    v.formant[0].points = {{T(0.0), 420}, {T(0.25), 700}, {T(0.5), 950}, {T(1.0), 520}};
    v.formant[1].points = {{T(0.0), 1900}, {T(0.25), 2200}, {T(0.5), 1550}, {T(1.0), 950}};
    v.formant[2].points = {{T(0.0), 3000}, {T(0.5), 2900}, {T(1.0), 2500}};
    // The cutoff rises from 500 to 4200 Hz within the first 12 % of the length; that quick opening
    // is what makes the initial "m".
    v.mouth.points = {{T(0.0), 500}, {T(0.12), 4200}, {T(0.8), 4000}, {T(1.0), 1500}};
    v.breath = 0.04;
    return voice(v);
}

// Uses the same voice as the meow at a far lower pitch, with lower formant Q values, much more
// breath, random pitch wobble and a 26 Hz rattle.
Mono growl() {
    VoiceShape v;
    v.len = 1.5;
    v.seed = 11;
    v.pitch.points = {{0.0, 95}, {0.5, 120}, {1.0, 110}, {1.5, 85}};
    v.amp.points = {{0.0, 0.0}, {0.2, 0.8}, {0.6, 1.0}, {1.2, 0.85}, {1.5, 0.0}};
    v.formant[0].points = {{0.0, 380}, {1.5, 420}};
    v.formant[1].points = {{0.0, 900}, {0.7, 1100}, {1.5, 850}};
    v.formant[2].points = {{0.0, 2400}, {1.5, 2300}};
    v.formantGain = {1.0, 0.8, 0.3};
    v.formantQ = {3.0, 4.0, 6.0};
    v.breath = 0.35;
    v.jitter = 0.05;
    v.rattle = 0.6;
    v.rattleHz = 26.0;
    Mono m = voice(v);
    // A hiss on top of the rumble as the growl peaks.
    Rng rng(12);
    Biquad hp;
    hp.set(Biquad::Kind::HighPass, 2500, 0.7);
    for (std::size_t i = 0; i < m.size(); ++i) {
        double t = double(i) / kRate;
        // The window begins at 0.4 s and is 0.9 s wide, which centres the hiss at 0.85 s, between
        // the amplitude points at 0.6 and 1.2 s.
        m[i] += static_cast<float>(0.05 * hp.process(rng.bipolar()) * hann(t - 0.4, 0.9));
    }
    return m;
}

Mono purr() {
    // Holds two breath cycles of 1.2 s; change it in whole cycles, or the last breath is cut
    // short.
    const double len = 2.4;
    Mono out(samplesFor(len));
    Rng rng(21);
    Biquad lp, lp2;
    lp.set(Biquad::Kind::LowPass, 380, 0.8);
    lp2.set(Biquad::Kind::LowPass, 900, 0.7);
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // Breathing in (first half, faster and stronger) and out.
        bool inhale = std::fmod(t, 1.2) < 0.55;
        double rate = inhale ? 27.0 : 23.0;
        phase += kTwoPi * rate / kRate;
        // Cubing narrows the raised sine into short bursts: halfway up the swing it gives 0.125
        // instead of 0.5. The accumulated phase keeps the pulses continuous when the rate switches
        // between 27 and 23 Hz.
        double pulse = std::pow(0.5 + 0.5 * std::sin(phase), 3.0);
        double breathEnv = inhale ? 1.0 : 0.75;
        // Falls to 0.4 where one breath cycle meets the next and rises to 1.0 in the middle, so
        // the purr dips but does not stop.
        double gap = hann(std::fmod(t, 1.2), 1.2) * 0.6 + 0.4;
        double n = lp.process(rng.bipolar()) * 3.0 + 0.15 * lp2.process(rng.bipolar());
        double body = 0.35 * std::sin(kTwoPi * rate * 2.0 * t);
        out[i] = static_cast<float>((n + body) * pulse * breathEnv * gap);
    }
    fadeEdges(out, 0.15, 0.3);
    return out;
}

// --------------------------------------------------------------- effects --

Mono click(double freq, double len, double tau, std::uint64_t seed) {
    // Two layers make the click: a short tone that starts at 1.5 times freq and drops towards it
    // within a few milliseconds, and a burst of high-passed noise that is gone even sooner.
    Mono out(samplesFor(len));
    Rng rng(seed);
    Biquad hp;
    hp.set(Biquad::Kind::HighPass, 1500, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        double f = freq * (1.0 + 0.5 * std::exp(-t / 0.004));
        double tone = std::sin(kTwoPi * f * t) * pluck(t, 0.0008, tau);
        double tick = hp.process(rng.bipolar()) * std::exp(-t / 0.0015) * 0.5;
        out[i] = static_cast<float>(tone + tick);
    }
    return out;
}

// The low-pass at 6 kHz takes the edge off the noise tick, which makes this softer than the raw
// clicks of the cash register.
Mono buttonSound() {
    Mono m = click(1250.0, 0.09, 0.018, 31);
    Biquad lp;
    lp.set(Biquad::Kind::LowPass, 6000, 0.7);
    for (float& v : m) v = static_cast<float>(lp.process(v));
    return m;
}

// A plain decaying tone; the last 20 ms ramp to zero so that short lengths end without a click.
Mono softTone(double f, double len, double tau) {
    Mono out(samplesFor(len));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // Triangle-ish: fundamental with a little third harmonic.
        double x = std::sin(kTwoPi * f * t) + 0.11 * std::sin(kTwoPi * 3.0 * f * t);
        out[i] = static_cast<float>(x * pluck(t, 0.004, tau) * std::min(1.0, (len - t) / 0.02));
    }
    return out;
}

Mono cancelSound() {
    Mono out = silence(0.32);
    mixAt(out, softTone(midiToHz(76), 0.12, 0.05), 0.0, 0.8);   // E5
    mixAt(out, softTone(midiToHz(71), 0.22, 0.08), 0.09, 0.9);  // B4
    return out;
}

Mono slidingDoor() {
    const double len = 1.05;
    Mono out(samplesFor(len));
    Rng rng(41);
    Biquad rumble, friction, thock;
    rumble.set(Biquad::Kind::LowPass, 520, 0.9);
    friction.set(Biquad::Kind::BandPass, 2100, 1.2);
    double rollPhase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // The rolling noise fades in over 60 ms and is cut at 0.78 s, where the stop takes over.
        // The filters keep running afterwards, but their output is multiplied by zero.
        double moving = t < 0.78 ? std::min(1.0, t / 0.06) : 0.0;
        // Rises from 0.6 to 1.0 at mid-travel and returns to 0.6. The clamp holds it there after
        // the stop; otherwise the sine would go negative.
        double speed = 0.6 + 0.4 * std::sin(kPi * std::min(t, 0.78) / 0.78);
        rollPhase += kTwoPi * 34.0 * speed / kRate;
        // The two sines have unrelated rates, so the bumps do not settle into an even beat.
        double bumps = 0.7 + 0.3 * std::sin(rollPhase) * std::sin(rollPhase * 0.37);
        double r = rumble.process(rng.bipolar()) * 2.2 * bumps;
        double fr = friction.process(rng.bipolar()) * 0.35 * speed;
        double x = (r + fr) * moving;
        // The wooden stop at the end of the track.
        double ts = t - 0.78;
        if (ts >= 0.0) {
            x += 0.9 * std::sin(kTwoPi * 170.0 * ts) * pluck(ts, 0.001, 0.05);
            x += 0.4 * std::sin(kTwoPi * 420.0 * ts) * pluck(ts, 0.001, 0.02);
            x += 0.3 * rng.bipolar() * std::exp(-ts / 0.004);
        }
        out[i] = static_cast<float>(x);
    }
    fadeEdges(out, 0.01, 0.05);
    return out;
}

Mono munching() {
    const double len = 1.7;
    Mono out = silence(len);
    Rng rng(51);
    double t = 0.02;
    int k = 0;
    // Bites start 0.16 to 0.24 s apart until 1.55 s, which gives between 7 and 10 of them.
    while (t < len - 0.15) {
        // One bite: a low chomp and a crunchy burst of bright noise.
        double biteLen = rng.range(0.05, 0.09);
        // The extra 50 ms let the chomp ring out after the crunch window has closed.
        Mono bite(samplesFor(biteLen + 0.05));
        Biquad bp, bp2;
        bp.set(Biquad::Kind::BandPass, rng.range(2200, 3600), 1.4);
        bp2.set(Biquad::Kind::BandPass, rng.range(900, 1400), 2.0);
        for (std::size_t i = 0; i < bite.size(); ++i) {
            double u = double(i) / kRate;
            // About a quarter of the noise samples are five times stronger than the rest, which
            // makes the noise grainy rather than smooth.
            double grains = rng.uniform() < 0.25 ? rng.bipolar() * 3.0 : rng.bipolar() * 0.6;
            double crunch = bp.process(grains) * hann(u, biteLen);
            double body = bp2.process(rng.bipolar()) * 0.5 * hann(u, biteLen * 0.7);
            double chomp = 0.5 * std::sin(kTwoPi * 140.0 * u) * pluck(u, 0.002, 0.025);
            bite[i] = static_cast<float>(crunch + body + chomp);
        }
        fadeEdges(bite, 0.0, 0.02);
        // Every third bite is quieter, which breaks up the regular chewing.
        mixAt(out, bite, t, k % 3 == 2 ? 0.6 : 1.0);
        t += rng.range(0.16, 0.24);
        ++k;
    }
    // With the present ranges the last bite ends by about 1.69 s and nothing is trimmed; this
    // holds the length if the ranges grow, since mixAt may extend the buffer.
    out.resize(samplesFor(len));
    fadeEdges(out, 0.005, 0.1);
    return out;
}

Mono registerSound() {
    Mono out = silence(1.2);
    // Key press and drawer latch.
    mixAt(out, click(2400.0, 0.04, 0.006, 61), 0.0, 0.5);
    mixAt(out, click(1800.0, 0.05, 0.01, 62), 0.06, 0.6);
    // The chime, two bright bells.
    mixAt(out, bell(midiToHz(96), 0.9, 0.5, 0.8), 0.1, 0.55);    // C7
    mixAt(out, bell(midiToHz(100), 0.8, 0.45, 0.8), 0.2, 0.5);   // E7
    // A few coins clinking.
    Rng rng(63);
    // The coins start about 60 ms apart with up to 30 ms of random delay; the last one ends by
    // about 0.70 s, under the tails of the two bells.
    for (int i = 0; i < 5; ++i)
        mixAt(out, bell(rng.range(3800, 5200), 0.15, 0.05, 0.6), 0.28 + 0.06 * i + rng.range(0.0, 0.03), 0.18);
    return out;
}

// Four rising notes 0.1 s apart lead into a C major chord at 0.45 s, topped by a quiet bell. The
// longest layer ends at 1.85 s, inside the buffer.
Mono succeedSound() {
    Mono out = silence(1.9);
    const std::array<int, 4> arp{72, 76, 79, 84};  // C5 E5 G5 C6
    for (std::size_t i = 0; i < arp.size(); ++i) mixAt(out, musicBox(midiToHz(arp[i]), 1.2), 0.1 * i, 0.6);
    for (int n : {84, 88, 91}) mixAt(out, softPiano(midiToHz(n), 1.4, 0.9), 0.45, 0.35);
    mixAt(out, bell(midiToHz(96), 1.2, 0.6, 0.6), 0.45, 0.25);
    return out;
}

Mono failureSound() {
    Mono out = silence(1.8);
    const std::array<int, 4> notes{67, 66, 65, 64};  // G4 F#4 F4 E4, sliding down
    for (std::size_t i = 0; i < notes.size(); ++i) {
        bool last = i + 1 == notes.size();
        // The short notes last 0.42 s with their release but start 0.3 s apart, so they overlap by
        // 0.12 s and slur. The last is held longer and ends at 1.7 s.
        double hold = last ? 0.6 : 0.22;
        Mono b = brass(midiToHz(notes[i]), hold, 0.2);
        // Muted: a darker low-pass than the fanfare.
        Biquad lp;
        lp.set(Biquad::Kind::LowPass, 900, 0.7);
        for (float& v : b) v = static_cast<float>(lp.process(v));
        mixAt(out, b, 0.3 * i, 0.7);
    }
    return out;
}

// Each pickup note is 0.17 s long and starts 0.11 s after the one before, so they run together
// into the chord at 0.34 s.
Mono arrivalFanfare() {
    Mono out = silence(1.5);
    // A pickup triplet leading to a held chord.
    mixAt(out, brass(midiToHz(67), 0.09, 0.08), 0.00, 0.5);  // G4
    mixAt(out, brass(midiToHz(72), 0.09, 0.08), 0.11, 0.5);  // C5
    mixAt(out, brass(midiToHz(76), 0.09, 0.08), 0.22, 0.5);  // E5
    for (int n : {72, 76, 79}) mixAt(out, brass(midiToHz(n), 0.55, 0.4), 0.34, 0.4);
    mixAt(out, musicBox(midiToHz(91), 1.0), 0.34, 0.35);       // G6 sparkle on top
    mixAt(out, musicBox(midiToHz(96), 1.0), 0.42, 0.25);
    return out;
}

// Three events follow one another: chimes from 0 s, static from 0.5 to 0.75 s, then a shorter and
// higher meow that ends near 1.32 s. The rest of the buffer stays silent.
Mono tvCat() {
    Mono out = silence(1.7);
    // The channel-change chime...
    const std::array<int, 4> chime{84, 88, 86, 91};  // C6 E6 D6 G6
    for (std::size_t i = 0; i < chime.size(); ++i) mixAt(out, softTone(midiToHz(chime[i]), 0.35, 0.12), 0.11 * i, 0.55);
    // ...a little static...
    Rng rng(71);
    Mono hiss(samplesFor(0.25));
    Biquad hp;
    hp.set(Biquad::Kind::HighPass, 3000, 0.7);
    for (std::size_t i = 0; i < hiss.size(); ++i) hiss[i] = static_cast<float>(hp.process(rng.bipolar()) * hann(double(i) / kRate, 0.25));
    mixAt(out, hiss, 0.5, 0.15);
    // ...and the cat on the screen says hello.
    mixAt(out, meow(1.25, 0.7, 72), 0.75, 0.8);
    return out;
}

Mono pageTurn() {
    const double len = 0.42;
    Mono out(samplesFor(len));
    Rng rng(81);
    Biquad bp, lp;
    lp.set(Biquad::Kind::LowPass, 700, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        // The band climbs from 700 to 4500 Hz in 0.28 s, the moment at which the flap begins.
        double sweep = 700.0 + 3800.0 * std::min(1.0, t / 0.28);
        bp.set(Biquad::Kind::BandPass, sweep, 0.9);
        double swish = bp.process(rng.bipolar()) * hann(t, 0.32) * 1.6;
        double flap = 0.0;
        double tf = t - 0.28;
        // The low-passed thud of the landing page starts while the swish window is almost closed.
        if (tf >= 0.0) flap = lp.process(rng.bipolar()) * 2.5 * pluck(tf, 0.002, 0.03);
        out[i] = static_cast<float>(swish + flap);
    }
    fadeEdges(out, 0.005, 0.04);
    return out;
}

Mono shutter() {
    Mono out = silence(0.38);
    Rng rng(91);
    // Captures the generator by reference, so the two clacks and the whir draw consecutive noise
    // and do not share one pattern.
    auto clack = [&](double f1, double f2, double noise, double tau) {
        Mono m(samplesFor(0.12));
        Biquad hp;
        hp.set(Biquad::Kind::HighPass, 2000, 0.7);
        for (std::size_t i = 0; i < m.size(); ++i) {
            double t = double(i) / kRate;
            double x = noise * hp.process(rng.bipolar()) * std::exp(-t / 0.003);
            x += 0.6 * std::sin(kTwoPi * f1 * t) * pluck(t, 0.0005, tau);
            x += 0.35 * std::sin(kTwoPi * f2 * t) * pluck(t, 0.0005, tau * 0.6);
            m[i] = static_cast<float>(x);
        }
        return m;
    };
    mixAt(out, clack(1300, 3100, 1.0, 0.012), 0.0, 1.0);   // the shutter opens
    mixAt(out, clack(900, 2400, 0.8, 0.018), 0.07, 0.9);   // and snaps shut
    // The short wind of the film lever.
    Mono whir(samplesFor(0.16));
    Biquad bp;
    bp.set(Biquad::Kind::BandPass, 1800, 3.0);
    double ph = 0.0;
    for (std::size_t i = 0; i < whir.size(); ++i) {
        double t = double(i) / kRate;
        ph += kTwoPi * 180.0 / kRate;
        // The sign of the sine gives a 180 Hz square wave; the band-pass then keeps mostly its
        // harmonics around 1800 Hz.
        double buzz = std::sin(ph) > 0.0 ? 1.0 : -1.0;
        whir[i] = static_cast<float>(bp.process(buzz + 0.5 * rng.bipolar()) * hann(t, 0.16));
    }
    mixAt(out, whir, 0.17, 0.35);
    return out;
}

// A toy with a bell inside, batted about.
Mono jingleBall() {
    // The seven strikes are 0.04 to 0.11 s apart, so the last can start as late as 0.66 s and ring
    // to 0.96 s; mixAt then lengthens the buffer.
    Mono out = silence(0.8);
    Rng rng(101);
    double t = 0.0;
    for (int i = 0; i < 7; ++i) {
        double f = rng.range(3200, 4200);
        mixAt(out, bell(f, 0.3, 0.12, 0.7), t, i == 0 ? 0.8 : rng.range(0.35, 0.65));
        t += rng.range(0.04, 0.11);
    }
    mixAt(out, softTone(midiToHz(60), 0.1, 0.03), 0.0, 0.25);  // the soft tap of a paw
    return out;
}

// A squeaky toy being squeezed.
Mono squeak() {
    const double len = 0.48;
    Mono out(samplesFor(len));
    Rng rng(111);
    Curve pitch{{{0.0, 900}, {0.12, 1650}, {0.3, 1500}, {0.45, 1250}}};
    Curve amp{{{0.0, 0.0}, {0.03, 1.0}, {0.12, 0.7}, {0.3, 0.45}, {0.48, 0.0}}};
    Biquad bp;
    double phase = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = double(i) / kRate;
        double f = pitch.at(t) * (1.0 + 0.02 * std::sin(kTwoPi * 30.0 * t));
        phase += kTwoPi * f / kRate;
        // The breathy noise is centred on the second harmonic and follows the pitch, so it blends
        // with the tone.
        bp.set(Biquad::Kind::BandPass, f * 2.0, 2.0);
        double x = std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.12 * std::sin(3.0 * phase) + 0.06 * bp.process(rng.bipolar());
        out[i] = static_cast<float>(x * amp.at(t));
    }
    return out;
}

// ------------------------------------------------------------------ music --

constexpr double kBpm = 100.0;
constexpr double kEighth = 60.0 / kBpm / 2.0;  // 0.3 s
// Sizes both music tables and the loop: 32 bars of 8 eighths at 0.3 s make 76.8 s. Raising it
// without adding rows still compiles; an empty melody row is rejected at run time, but an empty
// chord row would quietly become zeros.
constexpr int kBars = 32;

// Eight eighth-note slots per bar: a note name starts a note, "-" holds it,
// "." is a rest.
constexpr std::array<std::string_view, kBars> kMelody{
    "E5 - G5 - C6 - - .", "B5 - A5 - E5 - - .", "F5 - A5 - C6 - D6 -", "B5 - - A5 G5 - - .",
    "E5 - G5 - C6 - E6 -", "D6 - C6 - A5 - - .", "F5 - A5 - G5 - B5 -", "C6 - - - - - . .",
    "G5 - E5 - G5 - C6 -", "B5 - G5 - E5 - G5 -", "A5 - C6 - F6 - E6 D6", "E6 - - - C6 - . .",
    "C6 - B5 - A5 - E5 -", "F5 - A5 - D6 - C6 -", "B5 - D6 - G5 - A5 B5", "D6 - - - - - . .",
    "A5 - C6 - F6 - - E6", "D6 - B5 - G5 - - .", "G5 - B5 - E6 - D6 -", "C6 - - B5 A5 - - .",
    "F5 - A5 - D6 - F6 -", "E6 - D6 - B5 - G5 -", "C6 - E6 - G6 - E6 -", "C6 - - - - - . .",
    "E5 - G5 - C6 - - .", "B5 - A5 - E5 - - .", "F5 - A5 - C6 - D6 -", "B5 - - A5 G5 - - .",
    "A5 - C6 - A5 - F5 -", "G5 - B5 - D6 - B5 -", "C6 - G5 - E5 - G5 -", "B5 - - G5 F5 - D5 -",
};

// Chord of each half bar, as pitch classes from the root (C = 0).
struct Chord {
    int root;
    // The fourth tone is the octave, except in kG7, where it is the minor seventh.
    std::array<int, 4> tones;  // semitones above the root; the 4th may repeat
};
constexpr Chord kC{0, {0, 4, 7, 12}}, kAm{9, {0, 3, 7, 12}}, kF{5, {0, 4, 7, 12}}, kG{7, {0, 4, 7, 12}},
    kDm{2, {0, 3, 7, 12}}, kEm{4, {0, 3, 7, 12}}, kG7{7, {0, 4, 7, 10}};
// Only the seventh bar changes chord halfway, from D minor to G.
constexpr std::array<std::array<Chord, 2>, kBars> kChords{{
    {kC, kC}, {kAm, kAm}, {kF, kF}, {kG, kG}, {kC, kC}, {kAm, kAm}, {kDm, kG}, {kC, kC},
    {kC, kC}, {kEm, kEm}, {kF, kF}, {kC, kC}, {kAm, kAm}, {kDm, kDm}, {kG, kG}, {kG, kG},
    {kF, kF}, {kG, kG}, {kEm, kEm}, {kAm, kAm}, {kDm, kDm}, {kG, kG}, {kC, kC}, {kC, kC},
    {kC, kC}, {kAm, kAm}, {kF, kF}, {kG, kG}, {kF, kF}, {kG, kG}, {kC, kC}, {kG7, kG7},
}};

// Returns a MIDI note number: "E5" gives 12 * 6 + 4 = 76. The octave is a single digit. An unknown
// letter throws, and so does an empty string or a missing octave, through at().
int parseNote(std::string_view s) {
    static const std::map<char, int> base{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    auto it = base.find(s.at(0));
    if (it == base.end()) throw std::invalid_argument("bad note");
    int pc = it->second;
    std::size_t i = 1;
    if (i < s.size() && s[i] == '#') { ++pc; ++i; }
    if (i < s.size() && s[i] == 'b') { --pc; ++i; }
    int octave = s.at(i) - '0';
    return 12 * (octave + 1) + pc;
}

// The results are views into s, so its characters must outlive them; the string literals in
// kMelody do. Runs of spaces count as one separator.
std::vector<std::string_view> tokens(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Schroeder-style reverb: parallel damped combs into series all-passes.
class Reverb {
public:
    // The delays are in samples, and spread lengthens each one. Different values for left and
    // right, such as 1116 and 1139 for the first comb, keep the two tails from being identical.
    explicit Reverb(int spread) {
        for (int d : {1116, 1188, 1277, 1356}) combs_.push_back(Line(d + spread));
        for (int d : {556, 441}) allpasses_.push_back(Line(d + spread));
    }
    double process(double x) {
        double acc = 0.0;
        for (auto& c : combs_) {
            // The oldest sample is read before its slot is overwritten, which makes the delay
            // exactly the buffer length.
            double y = c.buf[c.pos];
            // A one-pole low-pass inside the feedback path, so high frequencies die away sooner
            // than low ones. Its gain is 1 at most, and with the factor 0.8 below the loop stays
            // under 1; at 1 or more the tail would not decay.
            c.damp = y * 0.7 + c.damp * 0.3;
            c.buf[c.pos] = static_cast<float>(x + c.damp * 0.8);
            c.pos = (c.pos + 1) % c.buf.size();
            acc += y;
        }
        acc *= 0.25;
        for (auto& a : allpasses_) {
            double b = a.buf[a.pos];
            a.buf[a.pos] = static_cast<float>(acc + b * 0.5);
            a.pos = (a.pos + 1) % a.buf.size();
            // The output becomes the input of the next stage, so these run in series, while the
            // combs above all read the same x.
            acc = b - acc * 0.5;
        }
        return acc;
    }

private:
    // A ring buffer with its read and write position; n must be positive because pos wraps modulo
    // the size. Only the combs use damp.
    struct Line {
        explicit Line(int n) : buf(static_cast<std::size_t>(n), 0.0f) {}
        std::vector<float> buf;
        std::size_t pos = 0;
        double damp = 0.0;
    };
    std::vector<Line> combs_;
    std::vector<Line> allpasses_;
};

}  // namespace

std::size_t bgmLoopSamples() { return samplesFor(kBars * 8 * kEighth); }

// Renders four separate parts of loop length, pans and sums them, then adds reverb. Notes and
// reverb tails both carry over the loop point, so the end runs into the start without a gap.
Stereo renderBgm() {
    const std::size_t n = bgmLoopSamples();
    Mono mel(n, 0.0f), acc(n, 0.0f), bass(n, 0.0f), pad(n, 0.0f);
    // Notes repeat, so each voice renders a pitch once.
    std::map<int, Mono> boxCache, pianoCache;
    // Returning a reference is fine because map entries do not move when others are added.
    auto box = [&](int note) -> const Mono& {
        auto it = boxCache.find(note);
        if (it == boxCache.end()) it = boxCache.emplace(note, musicBox(midiToHz(note))).first;
        return it->second;
    };
    auto piano = [&](int note) -> const Mono& {
        auto it = pianoCache.find(note);
        if (it == pianoCache.end()) it = pianoCache.emplace(note, softPiano(midiToHz(note))).first;
        return it->second;
    };
    // Positions are computed from the slot count, not by adding up sample lengths, so rounding
    // errors do not accumulate. Bar 1, slot 2 is slot 10, at 3.0 s.
    auto at = [](int bar, int slot) { return samplesFor((bar * 8 + slot) * kEighth); };

    for (int bar = 0; bar < kBars; ++bar) {
        auto tok = tokens(kMelody[bar]);
        if (tok.size() != 8) throw std::logic_error("melody bar needs 8 slots");
        for (int s = 0; s < 8; ++s) {
            // Both marks only skip the slot: a note rings for its full 2.2 s whatever follows, so
            // a hold and a rest sound the same.
            if (tok[s] == "-" || tok[s] == ".") continue;
            int note = parseNote(tok[s]);
            // Accented on the beat, lighter in between.
            double g = (s % 2 == 0) ? 0.55 : 0.42;
            mixWrapped(mel, box(note), at(bar, s), g);
        }
        for (int half = 0; half < 2; ++half) {
            const Chord& c = kChords[bar][half];
            int slot0 = half * 4;
            // When the chord stays the same in the second half, the bass and pad from the first
            // half go on and are not struck again.
            bool held = half == 1 && kChords[bar][0].root == c.root;
            int root3 = 48 + c.root;                 // octave 3
            int root4 = 60 + c.root;
            if (!held) {
                mixWrapped(bass, softBass(midiToHz(root3 - 12)), at(bar, slot0), 0.55);
                // A full-bar chord gives 8 * 0.3 + 0.6 = 3.0 s and a half-bar one 1.8 s. The extra
                // 0.6 s lets the release overlap the next chord's slow attack.
                double padLen = (kChords[bar][1].root == c.root && half == 0 ? 8 : 4) * kEighth + 0.6;
                // The pad plays only the third and fifth; the root is left to the bass.
                for (int k = 1; k < 3; ++k)
                    mixWrapped(pad, padTone(midiToHz(root4 + c.tones[k]), padLen), at(bar, slot0), 0.05);
            }
            // A gentle broken chord in eighths: root, third, fifth, top.
            for (int k = 0; k < 4; ++k) {
                if (k == 0 && !held) continue;  // the bass carries the downbeat
                // For C this gives 60, 64, 67, 72. In a held half the root is played here as well,
                // because no new bass note marks it.
                int note = root3 + 12 + c.tones[k];
                mixWrapped(acc, piano(note), at(bar, slot0 + k), k == 0 ? 0.16 : 0.2);
            }
        }
    }

    // Mix: melody a little left, chords a little right, bass and pad centred.
    Mono dryL(n), dryR(n);
    for (std::size_t i = 0; i < n; ++i) {
        dryL[i] = 0.62f * mel[i] + 0.40f * acc[i] + 0.5f * bass[i] + 0.5f * pad[i];
        dryR[i] = 0.45f * mel[i] + 0.58f * acc[i] + 0.5f * bass[i] + 0.5f * pad[i];
    }
    // Run the reverb over two passes and keep the second, so that its tail
    // at the end of the loop is already sounding at the start.
    Reverb rl(0), rr(23);
    Stereo out{Mono(n), Mono(n)};
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < n; ++i) {
            double wl = rl.process(dryL[i]);
            double wr = rr.process(dryR[i]);
            // The first pass only fills the delay lines, and its output is dropped. Both reverbs
            // must still process each sample, and must not be reset between the passes.
            if (pass == 1) {
                out.left[i] = static_cast<float>(dryL[i] + 0.28 * wl);
                out.right[i] = static_cast<float>(dryR[i] + 0.28 * wr);
            }
        }
    }
    normalize(out, kPeakDb);
    return out;
}

std::vector<Sound> renderAll() {
    std::vector<Sound> all;
    // Fades before normalizing, so the peak is measured on the final waveform. Only the last 12 ms
    // are faded; the start is left alone to keep sharp attacks.
    auto mono = [&](std::string file, Mono m) {
        fadeEdges(m, 0.0, 0.012);
        normalize(m, kPeakDb);
        Sound s;
        s.file = std::move(file);
        s.pcm.left = std::move(m);
        all.push_back(std::move(s));
    };
    // The music takes longest; it renders on its own thread meanwhile.
    auto music = std::async(std::launch::async, renderBgm);
    // Reserves the first place for the music, with its samples still empty, so the order of the
    // list does not depend on which thread finishes first.
    Sound bgm;
    bgm.file = "BGM.mp3";
    bgm.stereo = true;
    bgm.kbps = 128;
    all.push_back(std::move(bgm));

    mono("asobu_01.mp3", jingleBall());
    mono("asobu_02.mp3", squeak());
    mono("button.mp3", buttonSound());
    mono("cancel.mp3", cancelSound());
    mono("cat_tsuujou.mp3", meow());
    mono("cat_unari.mp3", growl());
    mono("dooropen.mp3", slidingDoor());
    mono("eat.mp3", munching());
    mono("mofumofu.mp3", purr());
    mono("register.mp3", registerSound());
    mono("result_failure.mp3", failureSound());
    mono("result_succeed.mp3", succeedSound());
    mono("toujou.mp3", arrivalFanfare());
    mono("tvneko.mp3", tvCat());
    mono("pageturn1.mp3", pageTurn());
    mono("camera-shutter.mp3", shutter());
    // Waits for the music thread and rethrows anything renderBgm threw, such as a bad note. It
    // goes through front() because the push_back calls may have moved the elements, and relies on
    // the music having been added first.
    all.front().pcm = music.get();
    return all;
}

}  // namespace qbsound
