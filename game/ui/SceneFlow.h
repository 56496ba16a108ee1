#pragma once
// Which scene comes next. There is no scene stack: every change replaces the
// running scene. The app shell installs the factories at launch.
#include <functional>

namespace engine {
class Scene;
}

namespace SceneFlow {

using Factory = std::function<engine::Scene*()>;

void setBootScene(Factory f);
void setYardScene(Factory f);
void setAppListScene(Factory f);

// Replace the running scene (takes effect at the next frame).
void goToBoot();
void goToYard();
void goToAppList();

engine::Scene* makeBootScene();

} // namespace SceneFlow
