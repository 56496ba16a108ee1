/*
 * Passes message boxes to one replaceable handler shared by the whole process, and writes them to
 * the log while no handler is set.
 */
#include "engine/MessageBox.h"

#include "engine/Log.h"

namespace engine {
namespace {
MessageBoxHandler& handler() {
    static MessageBoxHandler h;
    return h;
}
} // namespace

void messageBox(const std::string& title, const std::string& message) {
    if (auto& h = handler()) {
        h(title, message);
        return;
    }
    QB_LOGI("message box: %s: %s", title.c_str(), message.c_str());
}

void setMessageBoxHandler(MessageBoxHandler h) { handler() = std::move(h); }

} // namespace engine
