/*
 * Passes launch, background and foreground events on to the engine's shared instances and to the
 * scene flow, and keeps no state of its own. The resume rule rests on the lastLogin stamp, which
 * is only read here.
 */
#include "app/App.h"

#include <cmath>

#include "data/Keys.h"
#include "data/Util.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "ui/SceneFlow.h"

namespace App {

void configureView() {
    auto* director = engine::Director::getInstance();
    director->setContentScaleFactor(2.0f);
    engine::FileUtils::getInstance().setSearchPaths({"hd"});
    // The director turns file names into paths through this callback, so they follow the search
    // path set just above.
    director->setFileLocator([](const std::string& name) {
        return engine::FileUtils::getInstance().fullPathForFilename(name);
    });
    director->setDesignResolutionSize(320, 568, engine::ResolutionPolicy::ShowAll);
    director->setAnimationInterval(1.0 / 60);
}

void loadAtlases() {
    auto* frames = engine::Director::getInstance()->getSpriteFrameCache();
    for (const char* atlas : {"cats.plist", "cats2.plist", "cats3.plist", "cats4.plist", "cats5.plist",
                              "cats6.plist", "parts.plist", "parts2.plist", "parts3.plist", "camera.plist",
                              "play.plist"})
        frames->addSpriteFramesWithFile(atlas);
}

void didFinishLaunching() {
    configureView();
    // If no boot scene could be made, nothing is run, and the director is not handed a null scene.
    if (auto* scene = SceneFlow::makeBootScene()) engine::Director::getInstance()->runWithScene(scene);
}

void didEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    engine::AudioEngine::get().pauseBackgroundMusic();
}

void willEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::get().resumeBackgroundMusic();
    applyResumeRule();
}

bool applyResumeRule() {
    // An absent or malformed stamp reads as long past: a fresh boot is harmless.
    const double d = Util::secondsSince(keys::get(keys::lastLogin));
    // A difference of 299 s keeps the current scene and 300 s replaces it. The negative side
    // covers a clock that was set back, which puts the stamp in the future.
    if (d >= 300 || d <= -300) {
        SceneFlow::goToBoot();
        return true;
    }
    return false;
}

} // namespace App
