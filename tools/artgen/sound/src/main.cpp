// qb_soundgen OUTDIR — renders every sound of the game and writes the MP3
// files into OUTDIR. Deterministic: the same build always writes the same bytes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "Mp3.h"
#include "Sounds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    std::filesystem::path dir(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "qb_soundgen: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    int failures = 0;
    for (const auto& sound : qbsound::renderAll()) {
        std::string err;
        if (!qbsound::writeMp3(sound, (dir / sound.file).string(), &err)) {
            std::fprintf(stderr, "qb_soundgen: %s\n", err.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
