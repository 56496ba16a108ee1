// The game's sounds, each rendered from code by a small synthesiser.
#pragma once

#include <string>
#include <vector>

#include "Dsp.h"

namespace qbsound {

struct Sound {
    std::string file;   // e.g. "button.mp3"
    bool stereo = false;
    int kbps = 96;
    Stereo pcm;         // mono sounds use `left` only
};

// Every sound of the game, in a fixed order, at kRate, normalised so that
// the loudest sample sits a little below -3 dBFS.
std::vector<Sound> renderAll();

// The background music alone. It is built as a loop: the tail of every note
// and the reverb wrap around, so the last sample leads into the first.
Stereo renderBgm();

// Length of one pass of the background music in samples.
std::size_t bgmLoopSamples();

}  // namespace qbsound
