#pragma once
// The play scripts of a new owner's first hours, in pieces the end-to-end
// tests put together. Points are design points (320 × 568, origin bottom
// left); every tap aims at the centre of the node the step is about, as the
// dumps of the screens place it.
#include <cstdlib>
#include <string>

namespace e2e {

// Fixed clock texts the runs use, all on one day (no day change in between,
// so no new-day bonus enters the balances).
inline constexpr const char* kMorning = "2027-03-10 09:00:00";
inline constexpr const char* kAfternoon = "2027-03-10 13:00:00";
inline constexpr const char* kEvening = "2027-03-10 18:00:00";

// The next button of a tutorial page (bottom right of the page).
inline constexpr const char* kNextPage = "tap 285 250\nwait 0.5\n";
// Sliding the door open, to the left, past the threshold.
inline constexpr const char* kOpenDoor = "drag 170 470 135 470 0.4\n";

// Terms agreed, the guide's first three pages read, a name typed and sent;
// the app-list scene and then the yard with the guide's page 4.
inline std::string registration(const std::string& name) {
    return "wait 1\n"
           "tap 205 195\nwait 0.5\n"  // agree to the terms
           "tap 284 249\nwait 0.3\n"  // guide pages 1 … 3
           "tap 284 249\nwait 0.3\n"
           "tap 284 249\nwait 0.3\n"
           "tap 160 312\n"            // the name box
           "type " + name + "\n"
           "tap 160 268\n"            // register
           "wait 8\n";                // reply, import, app list, yard
}

// Page 4 read; the catnip object opens the catnip shop; the basic catnip
// (bottom left) and its buy button; OK closes the notice and the shop.
inline std::string buyBasicCatnip() {
    return "tap 284 249\nwait 0.5\n"
           "tap 52 541\nwait 0.5\n"
           "tap 100 219\nwait 0.5\n"
           "tap 119 199\nwait 0.5\n"
           "tap 160 274\n";
}

// The first cat: 3 s after the catnip a silhouette and page 5; the door is
// slid open, the cat jumps in, its card's OK puts it in slot 1; page 6.
inline std::string firstCat() {
    return std::string("wait 3.5\n") + kNextPage + kOpenDoor + "wait 3\ntap 171 245\nwait 1\n" + kNextPage;
}

// One departure at the door: a page that may be up is read, the door slid
// open, the report answered and the result card's OK pressed; the page the
// card's close opens is read too.
inline std::string departure() {
    return std::string(kNextPage) + kNextPage + kOpenDoor + "wait 5\ntap 160 240\nwait 1\n" + kNextPage + kNextPage;
}

// Wherever the cat wanders, one tap of this grid over the floor lands on it
// and opens its status popup. After every tap a page that may have opened is
// read on, and a status popup is closed again (a tap on the wall), so the
// sweep ends in the same state whichever tap found the cat.
inline std::string statusSweep() {
    std::string s;
    for (int y = 150; y <= 430; y += 35)
        for (int x = 30; x <= 300; x += 35)
            s += "tap " + std::to_string(x) + " " + std::to_string(y) + "\nwait 0.1\ntap 285 250\nwait 0.1\ntap 250 450\nwait 0.1\n";
    return s;
}

// Wherever the cat stands, one press of this sweep lifts it and carries it to
// (tx, ty), where it is put down. passes: how often the floor is swept.
inline std::string carrySweep(int tx, int ty, int passes) {
    std::string s;
    const std::string to = std::to_string(tx) + " " + std::to_string(ty);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 150; y <= 390; y += 30)
            for (int x = 50; x <= 290; x += 30) {
                if (std::abs(x - tx) < 40 && std::abs(y - ty) < 40) continue;  // not the thing it is carried to
                s += "press " + std::to_string(x) + " " + std::to_string(y) + "\nmove " + std::to_string(x) + " " +
                     std::to_string(y + 10) + "\nmove " + to + "\nrelease " + to + "\n";
            }
    return s;
}

// A sideways rub at every point of the floor: on the cat it starts a stroke
// and the cat jumps under the finger; the second rub, held still on it, gets
// the stroke's frames counted.
inline std::string strokeSweep() {
    std::string s;
    auto at = [](int x, int y) { return std::to_string(x) + " " + std::to_string(y) + "\n"; };
    for (int y = 150; y <= 390; y += 30)
        for (int x = 40; x <= 220; x += 30)
            s += "press " + at(x, y) + "move " + at(x + 25, y) + "release " + at(x + 25, y) + "press " + at(x + 50, y) +
                 "move " + at(x + 75, y) + "wait 0.5\nrelease " + at(x + 75, y) + "wait 0.3\n";
    return s;
}

} // namespace e2e
