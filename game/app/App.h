#pragma once
// The application shell: fixes the screen geometry once at launch, runs the
// first scene, stops and restarts the frame loop and music as the app leaves
// and re-enters the foreground, and on each return decides whether the player
// was away long enough that the game starts over at the boot scene.
#include <string>

namespace App {

// Screen geometry, frame rate, resource search paths. Idempotent.
void configureView();
// Loads every sprite-frame atlas the screens draw from.
void loadAtlases();
// Launch: configure, then run the boot scene as the first scene.
void didFinishLaunching();
// The app goes to the background: no more frames, music paused.
void didEnterBackground();
// Back in the foreground: frames and music resume, then the resume rule.
void willEnterForeground();

// The resume rule alone: true when "lastLogin" lies 300 s or more in the
// past or in the future (the scene is then replaced by a new boot scene).
bool applyResumeRule();

} // namespace App
