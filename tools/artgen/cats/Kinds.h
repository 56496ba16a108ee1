#pragma once
// The appearance of every cat kind: one drawing routine reads these fields,
// so a kind is a row here, not a set of hand-made pictures.
#include <string>
#include <vector>

#include "artgen/Canvas.h"

namespace qbcats {

using artgen::Color;

// Markings drawn over the base coat (stripes and spots in `marks`).
enum class Stripes { None, Tabby, Tiger, Marbled, Ticked };
enum class Spots { None, Spots, Rosettes };
// Patches of `patchA` / `patchB` on the base coat (calico: on white).
enum class Patches { None, Calico, Tortie };
// Where the white goes.
enum class White { None, Locket, Socks, Tuxedo, Bicolor, Van, Mitted, Blaze };
enum class Ears { Normal, Big, Folded, Tufted, Curled };
enum class Tail { Long, Bob, Plume, None, Ringed };
enum class Fur { Short, Long, Hairless };
// A forehead or body mark that makes a rare kind easy to spot.
enum class Mark { None, Star, Moon, Heart, Moustache, Clover };
// Worn things. Event kinds and a few rare kinds wear something.
enum class Wear { None, Collar, Bell, Bow, WinterSet, NewYear, HeartCharm, Flower, Ribbon, Antenna, Sales };

struct Kind {
    int id = 0;
    const char* summary = "";  // one line for KINDS.md
    Color coat;                // base coat
    Color marks;               // stripes / spots / points colour
    Color patchA, patchB;      // calico / tortie patches
    Stripes stripes = Stripes::None;
    Spots spots = Spots::None;
    Patches patches = Patches::None;
    White white = White::None;
    bool points = false;  // colour points: mask, ears, legs and tail in `marks`
    bool smoke = false;   // shaded coat: underside, ruff and cheeks in `marks`
    Color eyeL, eyeR;     // iris colours (left / right as seen)
    Ears ears = Ears::Normal;
    Tail tail = Tail::Long;
    Fur fur = Fur::Short;
    Mark mark = Mark::None;
    Color markColor;
    Wear wear = Wear::None;
    Color wearColor;
    bool tall = false;    // long legs, head carried higher (mouth 8 points up)
    bool chubby = false;
    bool shortLegs = false;
    bool flatFace = false;
    unsigned seed = 1;    // places patches and spots
};

const std::vector<Kind>& allKinds();
const Kind* findKind(int id);

// KINDS.md: the table of what every kind looks like.
std::string kindsMarkdown();

} // namespace qbcats
