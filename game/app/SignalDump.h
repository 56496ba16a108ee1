#pragma once
// For a driver outside the process (the window playtest): after install,
// SIGUSR1 asks the running game for the scene tree as JSON (TreeDump),
// written atomically to the given file in the next frame. A driver removes
// the file, sends the signal and waits for the file to appear.
#include <string>

namespace SignalDump {

// Once per launch; false when the signal handler could not be set.
bool install(const std::string& path);

} // namespace SignalDump
