/*
 * Keeps one replaceable factory per scene and calls it at the moment of each switch, so a factory
 * must be set before its scene is requested.
 */
#include "ui/SceneFlow.h"

#include "engine/Director.h"
#include "engine/Log.h"

namespace SceneFlow {
namespace {
Factory g_boot, g_yard, g_appList;

void replaceWith(const Factory& f, const char* what) {
    if (!f) {
        QB_LOGE("no %s scene installed", what);
        return;
    }
    // A factory returning null leaves the current scene in place.
    if (engine::Scene* s = f()) engine::Director::getInstance()->replaceScene(s);
}
} // namespace

void setBootScene(Factory f) { g_boot = std::move(f); }
void setYardScene(Factory f) { g_yard = std::move(f); }
void setAppListScene(Factory f) { g_appList = std::move(f); }

void goToBoot() { replaceWith(g_boot, "boot"); }
void goToYard() { replaceWith(g_yard, "yard"); }
void goToAppList() { replaceWith(g_appList, "app-list"); }

// Hands the scene to the caller without switching to it.
engine::Scene* makeBootScene() { return g_boot ? g_boot() : nullptr; }

} // namespace SceneFlow
