#pragma once
// Small building blocks every screen uses: picture buttons, sounds that obey
// the sound setting, and the visible area.
#include <functional>
#include <string>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

namespace ui {

// A button from one sprite frame: the pressed copy is the same picture at
// opacity 150. Returns nullptr when the frame does not exist.
engine::MenuItemSprite* button(const std::string& frame, engine::MenuItem::Callback callback, int tag = -1);
// A sprite from a frame of the loaded atlases; nullptr when missing.
engine::Sprite* sprite(const std::string& frame);
// A text in the system font "Helvetica", its lines centred (or aligned as
// asked) and placed by its anchor.
engine::Label* label(const std::string& text, float size, engine::Color3B colour = engine::Color3B::black(),
                     engine::Vec2 anchor = {0.5f, 0.5f}, engine::TextHAlignment align = engine::TextHAlignment::Center);
// A button drawn from plain shapes (a box of colour fill, width × 34
// points, with a white text), so it needs no picture.
engine::MenuItemSprite* textButton(const std::string& text, engine::Color4B fill, engine::MenuItem::Callback callback,
                                   float width = 96);
// A page arrow "sankaku01.png" (the item scaled by scale) in a menu of its
// own, for the caller to place; a previous arrow points left. nullptr when
// the picture does not exist.
engine::Menu* arrow(int tag, bool previous, engine::MenuItem::Callback callback, float scale = 1);

// Plays a sound effect when the "isSound" setting is on.
void playSound(const std::string& file);
// Plays it whatever the setting (before the setting exists, at registration).
void playSoundAlways(const std::string& file);
// Switches the "isSound" setting (flushed): off stops the music, on starts
// "BGM.mp3" looping from its beginning. Returns the new setting.
bool toggleSound();

// Makes node claim and swallow every touch that begins while it is shown
// (the base of every popup: nothing beneath reacts).
void swallowTouches(engine::Node* node);

// Moves node (anchored at its middle) right until it starts right of left,
// as a long price clears its coin; nothing when either is missing.
void keepRightOf(engine::Node* node, const engine::Node* left, float gap = 1);

// The visible area (design points) and its origin.
engine::Size visibleSize();
engine::Vec2 visibleOrigin();

} // namespace ui
