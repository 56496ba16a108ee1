#pragma once
// The platform message box (title, message). The game's platform bridge
// installs a handler that intercepts command titles; the default handler logs.
#include <functional>
#include <string>

namespace engine {

using MessageBoxHandler = std::function<void(const std::string& title, const std::string& message)>;

void messageBox(const std::string& title, const std::string& message);
void setMessageBoxHandler(MessageBoxHandler handler);

} // namespace engine
