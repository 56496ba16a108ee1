#pragma once
// The desktop's mute key: M switches the sound setting (the same one as the
// settings screen's sound switch, "isSound") on and off, on every screen,
// unless a text box has the focus (then the M is typed into it).
namespace MuteKey {

// Adds the app-wide key listener; once per launch.
void install();
// What M does: switches the setting and the music, and the switch picture
// of a settings screen that is open. Returns the new setting.
bool toggle();

} // namespace MuteKey
