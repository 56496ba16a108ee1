/*
 * Paints a few pictures pixel by pixel into SDL surfaces, saves them as PNG files in one
 * directory, and builds engine scenes that load them back from the same paths. The pictures
 * therefore have to be written before either scene is built. The drawing helpers hand each surface
 * to their caller, and saving one also frees it. Both scene builders first register the two atlas
 * frames under fixed names, then create sprites by file path or by frame name. Positions are in
 * points with y up, while the pictures are drawn in pixels with y down, two pixels to a point.
 */
#include "DemoScene.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/sdl/PngWriter.h"
#include "engine/sdl/SdlSystem.h"

#include <SDL.h>

#include <cmath>

using namespace engine;

namespace qbdemo {
namespace {

// Returns a surface of fully transparent pixels that the caller owns; shapes painted later leave
// the rest see-through.
SDL_Surface* blank(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, 0);
    return s;
}

// Overwrites one pixel without blending, so the last shape painted wins. Coordinates outside the
// surface are dropped, which lets the shape helpers run over an edge.
void put(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b, Uint8 a = 255) {
    if (x < 0 || y < 0 || x >= s->w || y >= s->h) return;
    // The pitch is the row length in bytes and may include padding, so rows are stepped by it and
    // not by w * 4. RGBA32 means r, g, b, a in memory order on either endianness.
    auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
    p[0] = r; p[1] = g; p[2] = b; p[3] = a;
}

void ellipse(SDL_Surface* s, float cx, float cy, float rx, float ry, Uint8 r, Uint8 g, Uint8 b) {
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y)
        for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
            // Tests the pixel's centre, hence the 0.5, in coordinates scaled so that the ellipse
            // becomes a unit circle.
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1) put(s, x, y, r, g, b);
        }
}

// Fills each pixel whose centre lies on the same side of all three edges. The whole surface is
// scanned, whatever the triangle's size.
void triangle(SDL_Surface* s, float x0, float y0, float x1, float y1, float x2, float y2, Uint8 r, Uint8 g, Uint8 b) {
    auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float e0 = edge(x0, y0, x1, y1, px, py), e1 = edge(x1, y1, x2, y2, px, py),
                        e2 = edge(x2, y2, x0, y0, px, py);
            // Accepting all signs positive or all negative makes the corner order irrelevant; a
            // zero, on an edge, counts as inside.
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) put(s, x, y, r, g, b);
        }
}

// A sitting cat, 96 × 96 px (48 × 48 points), facing right.
SDL_Surface* cat(Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface* s = blank(96, 96);
    ellipse(s, 44, 66, 30, 24, r, g, b);                         // body
    ellipse(s, 66, 36, 20, 18, r, g, b);                         // head
    triangle(s, 50, 26, 56, 6, 64, 22, r, g, b);                 // ears
    triangle(s, 70, 22, 80, 6, 84, 28, r, g, b);
    // Eyes and nose must come after the head, since later shapes overwrite earlier ones.
    ellipse(s, 60, 34, 3, 4, 30, 30, 30);                        // eyes
    ellipse(s, 74, 34, 3, 4, 30, 30, 30);
    ellipse(s, 67, 42, 2.5f, 2, 230, 120, 130);                  // nose
    // Overlapping discs one pixel apart in height form a stroke, from (14, 70) up to (6.5, 45).
    for (int i = 0; i < 26; ++i) ellipse(s, 14 - i * 0.3f, 70 - i, 4, 4, r, g, b); // tail
    return s;
}

// Returns a new surface with width and height swapped; the source stays the caller's to free.
SDL_Surface* turnedClockwise(SDL_Surface* src) {
    SDL_Surface* out = blank(src->h, src->w);
    for (int y = 0; y < src->h; ++y)
        for (int x = 0; x < src->w; ++x) {
            const auto* p = static_cast<const Uint8*>(src->pixels) + y * src->pitch + x * 4;
            // Row y becomes column h - 1 - y: in a 96 × 96 picture the top-left pixel (0, 0) lands
            // at (95, 0), the top right. Alpha is copied too.
            put(out, src->h - 1 - y, x, p[0], p[1], p[2], p[3]);
        }
    return out;
}

void blitAt(SDL_Surface* src, SDL_Surface* dst, int x, int y) {
    SDL_Rect r{x, y, src->w, src->h};
    // Copies colour and alpha as they are instead of blending them with the target. The mode stays
    // set on src.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(src, nullptr, dst, &r);
}

// A rounded button, 200 × 72 px.
SDL_Surface* button() {
    SDL_Surface* s = blank(200, 72);
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 200; ++x) {
            // The nearest point on the line between the two end-cap centres, (36, 36) and (164,
            // 36). Measuring the distance from it gives round ends and straight sides with one
            // test.
            const float cx = std::clamp(x + 0.5f, 36.0f, 164.0f), cy = 36;
            const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
            if (dx * dx + dy * dy > 36 * 36) continue;
            // The outer five pixels of the radius of 36 are border. In a middle column, y = 4 is
            // 31.5 from the axis and is border; y = 5 is 30.5 away and is filled.
            const bool border = dx * dx + dy * dy > 31 * 31;
            const Uint8 shade = static_cast<Uint8>(255 - y);
            if (border) put(s, x, y, 150, 80, 20);
            else put(s, x, y, 250, shade, 60);
        }
    return s;
}

// The yard: a wall above a wooden floor, 640 × 1136 px.
SDL_Surface* background() {
    SDL_Surface* s = blank(640, 1136);
    for (int y = 0; y < 1136; ++y) {
        SDL_Rect row{0, y, 640, 1};
        if (y < 420) SDL_FillRect(s, &row, SDL_MapRGBA(s->format, 250, 236, 210, 255));
        else {
            // Bands of 48 rows alternate between 170 and 190. They count from the picture's top,
            // so the first floor band is cut short: rows 420 to 431, then 432 starts the next.
            const Uint8 v = static_cast<Uint8>(170 + ((y / 48) % 2) * 20);
            SDL_FillRect(s, &row, SDL_MapRGBA(s->format, v, static_cast<Uint8>(v - 60), 70, 255));
        }
    }
    for (int x = 0; x < 640; x += 160) {
        SDL_Rect post{x, 420, 6, 716};
        SDL_FillRect(s, &post, SDL_MapRGBA(s->format, 120, 70, 40, 255));
    }
    return s;
}

// Frees the surface whether or not the write succeeds, so callers can pass a fresh one straight in
// and must not use it afterwards.
bool save(SDL_Surface* s, const std::string& path) {
    const bool ok = engine::sdl::savePng(s, path, engine::sdl::PngCompression::Fast);
    SDL_FreeSurface(s);
    return ok;
}

Sprite* makeButtonSprite(const std::string& dir) { return Sprite::create(dir + "/button.png"); }

// Uses two sprites of the same picture, so that the lower opacity touches the pressed one alone.
// The label hangs on the item, centred by its content size, and serves both states.
MenuItemSprite* makeButton(const std::string& dir, const std::string& text, MenuItem::Callback cb) {
    Sprite* normal = makeButtonSprite(dir);
    Sprite* pressed = makeButtonSprite(dir);
    pressed->setOpacity(150); // the pressed copy of a button
    auto* item = MenuItemSprite::create(normal, pressed, std::move(cb));
    Label* l = Label::createWithSystemFont(text, "Helvetica-Bold", 16);
    l->setTextColor(Color4B(255, 255, 255, 255));
    l->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
    item->addChild(l);
    return item;
}

void addAtlasFrames(const std::string& dir) {
    Director* d = Director::getInstance();
    SpriteFrameCache* cache = d->getSpriteFrameCache();
    // Both scene builders call this; the grey name stands for both frames, as they are added
    // together.
    if (cache->hasSpriteFrame("demo_cat_grey.png")) return;
    Texture* atlas = d->getTextureCache()->addImage(dir + "/atlas.png");
    // Without the atlas no frame is registered, which is why the scene builders check the sprites
    // they create by frame name for null.
    if (atlas == nullptr) return;
    // Upright grey cat at (0, 0); black cat stored turned at (96, 0).
    cache->addSpriteFrame(SpriteFrame::create(atlas, Rect(0, 0, 96, 96)), "demo_cat_grey.png");
    cache->addSpriteFrame(SpriteFrame::create(atlas, Rect(96, 0, 96, 96), true), "demo_cat_black.png");
}

} // namespace

bool writeDemoPictures(const std::string& dir) {
    // Declared first so that it outlives every surface made below.
    engine::sdl::SdlSystem sdl(engine::sdl::SdlSystem::Images);
    bool ok = save(cat(240, 160, 70), dir + "/cat.png");
    // The save stands before && so that it still runs after an earlier failure; the result is true
    // only if all four files were written.
    ok = save(button(), dir + "/button.png") && ok;
    ok = save(background(), dir + "/yard.png") && ok;
    SDL_Surface* atlas = blank(256, 128);
    SDL_Surface* grey = cat(150, 150, 160);
    SDL_Surface* black = cat(50, 50, 60);
    SDL_Surface* blackTurned = turnedClockwise(black);
    blitAt(grey, atlas, 0, 0);
    blitAt(blackTurned, atlas, 96, 0);
    SDL_FreeSurface(grey);
    SDL_FreeSurface(black);
    SDL_FreeSurface(blackTurned);
    return save(atlas, dir + "/atlas.png") && ok;
}

Scene* createDemoScene(const std::string& dir) {
    addAtlasFrames(dir);
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);

    Sprite* yard = Sprite::create(dir + "/yard.png");
    yard->setPosition(160, 284);
    // The demo's main finds the yard by tag 10000 in the scene's first child, so keep the tag and
    // keep this layer first.
    layer->addChild(yard, 0, 10000);

    // Heads-up bar: a colour layer with the balances.
    LayerColor* bar = LayerColor::create(Color4B(90, 60, 40, 230), 320, 44);
    // 524 + 44 = 568, so the bar ends at the top of the 320 × 568 design area.
    bar->setPosition(0, 524);
    layer->addChild(bar, 5);
    Label* coins = Label::createWithSystemFont("银币 1200   金币 35", "Helvetica-Bold", 15);
    coins->setAnchorPoint(Vec2(0, 0.5f));
    coins->setPosition(12, 22);
    coins->setTextColor(Color4B(255, 230, 120, 255));
    bar->addChild(coins);

    // Cats: an image sprite, flipped, tinted, translucent; atlas frames, one
    // stored rotated; one turning forever and one walking to and fro.
    Sprite* c1 = Sprite::create(dir + "/cat.png");
    c1->setPosition(70, 330);
    layer->addChild(c1, 1);
    Sprite* c2 = Sprite::create(dir + "/cat.png");
    c2->setPosition(250, 330);
    c2->setFlippedX(true);
    c2->setColor(Color3B(180, 220, 255));
    layer->addChild(c2, 1);
    Sprite* c3 = Sprite::createWithSpriteFrameName("demo_cat_grey.png");
    if (c3 != nullptr) {
        c3->setPosition(100, 200);
        c3->setScale(1.3f);
        // The two moves cancel out, so the cat walks between x = 100 and 220 without drifting over
        // the repeats.
        c3->runAction(RepeatForever::create(
            Sequence::create(MoveBy::create(1.0f, Vec2(120, 0)), MoveBy::create(1.0f, Vec2(-120, 0)))));
        layer->addChild(c3, 2);
    }
    Sprite* c4 = Sprite::createWithSpriteFrameName("demo_cat_black.png");
    if (c4 != nullptr) {
        c4->setPosition(250, 150);
        c4->setRotation(20);
        c4->runAction(RepeatForever::create(RotateBy::create(4.0f, 360)));
        layer->addChild(c4, 2);
    }
    Sprite* c5 = Sprite::create(dir + "/cat.png");
    c5->setPosition(160, 420);
    c5->setOpacity(120);
    c5->setScale(0.7f);
    layer->addChild(c5, 1);

    Label* loading = Label::createWithSystemFont("读取中…", "Helvetica", 20);
    loading->setPosition(160, 480);
    loading->setTextColor(Color4B(80, 50, 30, 255));
    layer->addChild(loading, 3);

    // A purchase popup over a dimming layer.
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 100), 320, 130);
    dim->setPosition(0, 0);
    layer->addChild(dim, 8);
    Label* ask = Label::createWithSystemFont("是否购入？", "Helvetica-Bold", 20);
    ask->setPosition(160, 110);
    layer->addChild(ask, 9);
    Label* note = Label::createWithSystemFont("猫咪们很喜欢这个玩具，放在院子里就会有猫来玩。", "Helvetica", 11,
                                              Size(280, 0), TextHAlignment::Center);
    note->setPosition(160, 78);
    note->setTextColor(Color4B(255, 255, 255, 255));
    layer->addChild(note, 9);
    auto* yes = makeButton(dir, "是", [](Ref*) {});
    auto* no = makeButton(dir, "否", [](Ref*) {});
    Menu* menu = Menu::create(yes, no);
    yes->setPosition(-60, 0);
    no->setPosition(60, 0);
    menu->setPosition(160, 30);
    layer->addChild(menu, 9);
    return scene;
}

// Positions, turns and opacities are computed from the index alone, so equal arguments give the
// same layout on each run. No actions are started.
Scene* createLoadScene(const std::string& dir, int sprites, int labels, bool upright) {
    addAtlasFrames(dir);
    Scene* scene = Scene::create();
    Sprite* yard = Sprite::create(dir + "/yard.png");
    yard->setPosition(160, 284);
    scene->addChild(yard);
    for (int i = 0; i < sprites; ++i) {
        // Cycles through image, grey frame and black frame; upright takes the plain image for all.
        Sprite* s = (i % 3 == 0 || upright) ? Sprite::create(dir + "/cat.png")
                    : (i % 3 == 1) ? Sprite::createWithSpriteFrameName("demo_cat_grey.png")
                                   : Sprite::createWithSpriteFrameName("demo_cat_black.png");
        // A missing frame leaves a gap, so the scene can hold fewer sprites than asked for.
        if (s == nullptr) continue;
        // The multipliers scatter neighbours while the remainders keep x within 10 to 309 and y
        // within 14 to 553. Index 10 gives 370 % 300 + 10 = 80 and 530 + 14 = 544.
        s->setPosition(static_cast<float>((i * 37) % 300 + 10), static_cast<float>((i * 53) % 540 + 14));
        if (i % 4 == 1 && !upright) s->setFlippedX(true);
        // Index 7 turns by 7 degrees, index 92 by 2.
        if (i % 5 == 2 && !upright) s->setRotation(static_cast<float>(i % 90));
        if (i % 7 == 3) s->setOpacity(160);
        scene->addChild(s, i % 10);
    }
    const char* texts[] = {"读取中…", "是否购入？", "银币 1200", "猫咪来了！", "喂食"};
    for (int i = 0; i < labels; ++i) {
        Label* l = Label::createWithSystemFont(texts[i % 5], i % 2 ? "Helvetica-Bold" : "Helvetica", 14);
        l->setPosition(static_cast<float>((i * 71) % 260 + 30), static_cast<float>((i * 29) % 540 + 14));
        // Order 11 keeps the labels above the sprites, whose orders run from 0 to 9.
        scene->addChild(l, 11);
    }
    return scene;
}

} // namespace qbdemo
