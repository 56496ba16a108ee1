// MP3 encoding of rendered sounds with libmp3lame.
#pragma once

#include <string>

#include "Sounds.h"

namespace qbsound {

// Encodes the sound at kRate (CBR at sound.kbps, mono or joint stereo) and
// writes it to `path`. The stream starts with an Info frame carrying the
// encoder delay and padding, so a gapless decoder returns exactly the
// rendered samples (the music loop depends on that). Returns false and sets
// `error` when encoding or writing fails.
bool writeMp3(const Sound& sound, const std::string& path, std::string* error);

}  // namespace qbsound
