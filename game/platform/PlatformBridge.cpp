/*
 * Holds the one installed bridge and keeps the engine's message boxes routed to it; installing
 * null removes both.
 */
#include "platform/PlatformBridge.h"

#include "engine/MessageBox.h"

namespace {
std::shared_ptr<PlatformBridge> g_bridge;
}

PlatformBridge* PlatformBridge::current() { return g_bridge.get(); }

void PlatformBridge::install(std::shared_ptr<PlatformBridge> bridge) {
    g_bridge = std::move(bridge);
    if (g_bridge) {
        engine::setMessageBoxHandler([](const std::string& title, const std::string& message) {
            // Looks the bridge up on each call, so the handler owns nothing.
            if (auto* b = PlatformBridge::current()) b->messageBox(title, message);
        });
    } else {
        engine::setMessageBoxHandler(nullptr);
    }
}
