/*
 * Writes the running scene as JSON after a SIGUSR1. The handler only sets a flag, since little
 * else is allowed inside one; a timer run each frame does the writing, so several signals between
 * two frames give one dump.
 */
#include "app/SignalDump.h"

#include <csignal>

#include "app/TreeDump.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"

namespace SignalDump {
namespace {

volatile std::sig_atomic_t requested = 0;

void onSignal(int) { requested = 1; }

} // namespace

bool install(const std::string& path) {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGUSR1, &action, nullptr) != 0) return false;
    // A timer of no node: it runs every frame, whatever the scene.
    engine::Director::getInstance()->getScheduler()->schedule(
        [path](float) {
            if (requested == 0) return;
            // Cleared before the writing, so a signal that arrives meanwhile asks for another
            // dump.
            requested = 0;
            TreeDump::writeJson(engine::Director::getInstance()->getRunningScene(), path);
        },
        nullptr, 0, engine::REPEAT_FOREVER, 0, "signal-dump");
    return true;
}

} // namespace SignalDump
