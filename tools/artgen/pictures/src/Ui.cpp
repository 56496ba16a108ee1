// HUD, menu bar, buttons, arrows, marks and title bars (atlas "parts").
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Kit.h"
#include "Sheets.h"

namespace pics {

using namespace artgen;

// --- Menu bar icons, drawn in a 34-point box centred at (cx, cy). ---
void iconBowl(cairo_t* cr, double cx, double cy) {
    // The kibble is painted first and the bowl last. The bowl's straight rim lies at cy - 3, level
    // with the middle of the food ellipse, so the bowl hides the lower half and the food seems to
    // sit inside it.
    ellipse(cr, cx, cy - 3, 13, 5);
    fillOutlined(cr, Color::hex(0xc98a52), Color::hex(0xa86b3a), cy - 8, cy + 2, pal::outline, 1.5);
    // Six pieces step 3.6 points from cx - 9 to cx + 9, and the odd ones sit 1.5 points higher so
    // the heap looks uneven.
    for (int i = 0; i < 6; ++i) {
        ellipse(cr, cx - 9 + i * 3.6, cy - 5 - (i % 2) * 1.5, 2.6, 2);
        setColor(cr, Color::hex(0xb7763f));
        cairo_fill(cr);
    }
    // The two control points at cy + 11 pull the curve down to about cy + 7.5, and closing the
    // path draws the flat rim back from right to left.
    cairo_move_to(cr, cx - 15, cy - 3);
    cairo_curve_to(cr, cx - 13, cy + 11, cx + 13, cy + 11, cx + 15, cy - 3);
    cairo_close_path(cr);
    fillOutlined(cr, Color::hex(0xff9db1), Color::hex(0xe86f8c), cy - 3, cy + 10, pal::outline, 1.8);
    paw(cr, cx, cy + 3, 8, pal::white.withAlpha(0.85));
}

// Paints from back to front: wall, door, awning, then the rail. The awning has to follow the wall
// because its scallops hang over the wall's top edge at cy - 4.
void iconShop(cairo_t* cr, double cx, double cy) {
    roundedRect(cr, cx - 13, cy - 4, 26, 16, 2);
    fillOutlined(cr, pal::cream, pal::creamDark, cy - 4, cy + 12, pal::outline, 1.6);
    roundedRect(cr, cx - 4, cy + 2, 8, 10, 1);
    fillOutlined(cr, pal::woodLight, pal::wood, cy, cy + 12, pal::outline, 1.2);
    // Striped awning.
    for (int i = 0; i < 5; ++i) {
        // Five stripes of 6 points cover cx - 15 to cx + 15, with the even ones red so that both
        // ends match. With y pointing down, the arc from 0 to pi runs through the bottom, which
        // gives each stripe a rounded lower end reaching cy - 1.
        double x0 = cx - 15 + i * 6;
        cairo_move_to(cr, x0, cy - 12);
        cairo_line_to(cr, x0 + 6, cy - 12);
        cairo_line_to(cr, x0 + 6, cy - 4);
        cairo_arc(cr, x0 + 3, cy - 4, 3, 0, M_PI);
        cairo_close_path(cr);
        setColor(cr, i % 2 ? pal::white : pal::red);
        cairo_fill(cr);
    }
    // The rail spans cy - 14 to cy - 11 and so overlaps the flat stripe tops at cy - 12, hiding
    // where the colours begin.
    roundedRect(cr, cx - 15, cy - 14, 30, 3, 1.5);
    setColor(cr, pal::redDark);
    cairo_fill(cr);
}

void iconBook(cairo_t* cr, double cx, double cy) {
    roundedRect(cr, cx - 12, cy - 13, 24, 26, 3);
    fillOutlined(cr, Color::hex(0x9fd3f0), Color::hex(0x5a9fcf), cy - 13, cy + 13, pal::outline, 1.8);
    roundedRect(cr, cx - 12, cy - 13, 5, 26, 2);
    setColor(cr, Color::hex(0x35739e));
    cairo_fill(cr);
    // The head is centred on the visible cover rather than on the book: right of the 5-point spine
    // the cover runs from cx - 7 to cx + 12, whose middle is cx + 2.5.
    MiniCat m;
    catHead(cr, cx + 2.5, cy + 1, 6.5, m);
}

void iconCamera(cairo_t* cr, double cx, double cy) {
    // The viewfinder hump goes down first and reaches one point into the body, which starts at cy
    // - 8, so the body covers the joint.
    roundedRect(cr, cx - 5, cy - 12, 10, 5, 1.5);
    fillOutlined(cr, pal::grey, pal::greyDark, cy - 12, cy - 7, pal::outline, 1.3);
    roundedRect(cr, cx - 15, cy - 8, 30, 20, 5);
    fillOutlined(cr, Color::hex(0xffd27a), Color::hex(0xf0a640), cy - 8, cy + 12, pal::outline, 1.8);
    // The lens sits at cy + 2 because the body spans cy - 8 to cy + 12.
    ellipse(cr, cx, cy + 2, 7.5, 7.5);
    fillOutlined(cr, Color::hex(0x6d7d8b), Color::hex(0x3c4650), cy - 6, cy + 10, pal::outline, 1.6);
    ellipse(cr, cx - 2, cy, 2.4, 2.4);
    setColor(cr, pal::white.withAlpha(0.8));
    cairo_fill(cr);
    ellipse(cr, cx + 10, cy - 4, 1.8, 1.8);
    setColor(cr, pal::red);
    cairo_fill(cr);
}

void iconGear(cairo_t* cr, double cx, double cy) {
    // Radii of 14 and 10.5 lie close together, which turns an eight-point star into blunt gear
    // teeth. The hub below is a painted cream disc, not a hole, so the button behind does not show
    // through it.
    star(cr, cx, cy, 14, 10.5, 8);
    fillOutlined(cr, Color::hex(0xd6cfc6), Color::hex(0xa39a90), cy - 14, cy + 14, pal::outline, 1.8);
    ellipse(cr, cx, cy, 5, 5);
    fillOutlined(cr, pal::cream, pal::creamDark, cy - 5, cy + 5, pal::outline, 1.5);
}

// The wall is drawn after the roof and starts one point above the roof's base line, so it covers
// the middle of that line. The drawing spans cy - 14 to cy + 12, which puts its visual middle one
// point above cy; callers that need it centred have to allow for that.
void iconBack(cairo_t* cr, double cx, double cy) {
    // A little house: back to the yard.
    cairo_move_to(cr, cx - 15, cy - 1);
    cairo_line_to(cr, cx, cy - 14);
    cairo_line_to(cr, cx + 15, cy - 1);
    cairo_close_path(cr);
    fillOutlined(cr, Color::hex(0xff9a7a), Color::hex(0xe86b52), cy - 14, cy, pal::outline, 1.8);
    roundedRect(cr, cx - 11, cy - 2, 22, 14, 2);
    fillOutlined(cr, pal::cream, pal::creamDark, cy - 2, cy + 12, pal::outline, 1.6);
    roundedRect(cr, cx - 3.5, cy + 3, 7, 9, 1.5);
    fillOutlined(cr, pal::woodLight, pal::wood, cy + 3, cy + 12, pal::outline, 1.2);
}

void iconAlbum(cairo_t* cr, double cx, double cy) {
    roundedRect(cr, cx - 14, cy - 12, 28, 24, 3);
    fillOutlined(cr, Color::hex(0xc9b6ec), Color::hex(0x9379c9), cy - 12, cy + 12, pal::outline, 1.8);
    roundedRect(cr, cx - 9, cy - 8, 18, 15, 1.5);
    fillOutlined(cr, pal::white, pal::cream, cy - 8, cy + 7, pal::outline, 1.2);
    // The hills stay one point inside the photo's sides and bottom edge, so the leaf colour does
    // not run over the white print's border.
    cairo_move_to(cr, cx - 8, cy + 6);
    cairo_line_to(cr, cx - 3, cy - 1);
    cairo_line_to(cr, cx + 1, cy + 3);
    cairo_line_to(cr, cx + 4, cy);
    cairo_line_to(cr, cx + 8, cy + 6);
    cairo_close_path(cr);
    setColor(cr, pal::leaf);
    cairo_fill(cr);
    ellipse(cr, cx + 4, cy - 4, 2, 2);
    setColor(cr, pal::lemonDark);
    cairo_fill(cr);
}

namespace {

// fmt must hold exactly one int conversion, as the literals passed in this file do. snprintf cuts
// a name that would not fit in 64 bytes and still terminates it. The function has internal
// linkage, so the helper of the same name in Cards.cpp does not clash with it.
std::string num(const char* fmt, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

// k runs from 1 to 7 and picks the word, the scheme, the icon and the frame number together. A new
// button therefore needs an entry in both arrays, a case in the switch and a higher loop limit in
// buildUi.
void menuButton(Atlas& a, int k) {
    static const char* words[] = {"食物", "商店", "图鉴", "拍照", "选项", "返回", "相册"};
    static const Scheme schemes[] = {schemePink(), schemeWarm(), schemeSky(), schemeLemon(),
                                     schemeLavender(), schemeGreen(), schemeLavender()};
    Canvas c(64, 60);
    cairo_t* cr = c.cr();
    const Scheme& s = schemes[k - 1];
    PanelStyle ps;
    ps.top = pal::cream.lighter(0.4);
    ps.bottom = pal::creamDark;
    ps.line = pal::woodDark;
    ps.radius = 14;
    ps.lineWidth = 2;
    ps.shadowDy = 3;
    panel(cr, 3, 2, 58, 56, ps);
    // Coloured word plate at the bottom.
    roundedRect(cr, 8, 38, 48, 14, 7);
    fillOutlined(cr, s.top, s.bottom, 38, 52, s.line, 1.4);
    // The width limit of 44 leaves 2 points free at either end of the 48-point plate.
    label(cr, words[k - 1], 32, 45.5, 10, s.text, s.textLine, 1.6, 44);
    // A 34-point icon box centred at y 21 covers y 4 to 38 and so ends exactly where the word
    // plate begins. Moving either one makes them overlap.
    double cx = 32, cy = 21;
    // The cases follow the order of words and schemes above; 7, the album, is handled by the
    // default branch.
    switch (k) {
    case 1: iconBowl(cr, cx, cy); break;
    case 2: iconShop(cr, cx, cy); break;
    case 3: iconBook(cr, cx, cy); break;
    case 4: iconCamera(cr, cx, cy); break;
    case 5: iconGear(cr, cx, cy); break;
    case 6: iconBack(cr, cx, cy); break;
    default: iconAlbum(cr, cx, cy); break;
    }
    put(a, num("menubutton%03d.png", k), c);
}

void menuBar(Atlas& a) {
    Canvas c(320, 56);
    cairo_t* cr = c.cr();
    // A wooden shelf with a cream top edge.
    roundedRect(cr, 1, 6, 318, 49, 12);
    fillOutlined(cr, pal::woodLight, pal::wood, 6, 55, pal::woodDark, 2);
    // The three grain lines at y 22, 33 and 44 are gathered in one path and painted by the single
    // stroke after the loop.
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 8, 22 + i * 11);
        cairo_line_to(cr, 312, 22 + i * 11);
    }
    setColor(cr, pal::woodDark.withAlpha(0.25));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The cream edge is painted after the shelf because it covers y 1 to 13 and has to hide the
    // shelf's own outline at y 6.
    roundedRect(cr, 1, 1, 318, 12, 6);
    fillOutlined(cr, pal::cream, pal::creamDark, 1, 13, pal::woodDark, 1.6);
    // Paws at x 20, 60 and so on up to 300 leave the same 20 points at both ends of the 320-point
    // bar.
    for (int i = 0; i < 8; ++i) paw(cr, 20 + i * 40, 45, 7, pal::woodDark.withAlpha(0.18));
    put(a, "menubg.png", c);
}

void hud(Atlas& a) {
    {   // Satisfaction: heart on the left, the word on top, room for the number.
        Canvas c(84, 44);
        cairo_t* cr = c.cr();
        PanelStyle ps;
        ps.top = Color::hex(0xfff4f6);
        ps.bottom = Color::hex(0xffd9e1);
        ps.line = pal::pinkDark.darker(0.25);
        ps.radius = 14;
        panel(cr, 1, 1, 82, 42, ps);
        label(cr, "满足度", 48, 11, 9, pal::pinkDark.darker(0.2), pal::white, 1.2);
        // Field for the value (right edge 6 right of the centre) and "%".
        roundedRect(cr, 23, 21, 55, 18, 9);
        setColor(cr, pal::white.withAlpha(0.9));
        // The fill keeps the path so that the same shape can be outlined. Clearing it afterwards
        // matters, since the heart would otherwise be added to the leftover field outline and be
        // filled together with it.
        cairo_fill_preserve(cr);
        strokeSoft(cr, pal::pink, 1);
        cairo_new_path(cr);
        // The heart follows the field so that it lies on top where the two meet near x 23.
        heart(cr, 15, 22, 22);
        fillOutlined(cr, Color::hex(0xff8fa8), Color::hex(0xe8486c), 10, 32, pal::pinkDark.darker(0.3), 1.6);
        ellipse(cr, 11, 17, 2.5, 1.8);
        setColor(cr, pal::white.withAlpha(0.8));
        cairo_fill(cr);
        put(a, "manzokudo.png", c);
    }
    {   // Coin panel: two rows (silver above gold); the exchange button sits on the right.
        Canvas c(128, 62);
        cairo_t* cr = c.cr();
        roundedRect(cr, 1.5, 1.5, 125, 57, 14);
        fillOutlined(cr, pal::cream.lighter(0.4), pal::creamDark, 0, 60, pal::woodDark, 2);
        // The game puts the silver row 28 and the gold row 48 points below
        // the top edge, icons at x 16 and numbers ending at x 71.
        for (int row = 0; row < 2; ++row) {
            // The rows fall at y 28 and 48. Their 16-point fields cover 20 to 36 and 40 to 56,
            // which leaves a 4-point gap and keeps the lower one inside the panel's edge at 58.5.
            // The fields end at x 88, so the strip to the right stays free for the exchange
            // button.
            double y = 28 + row * 20;
            roundedRect(cr, 26, y - 8, 62, 16, 8);
            setColor(cr, pal::white.withAlpha(0.85));
            cairo_fill_preserve(cr);
            strokeSoft(cr, pal::creamDark.darker(0.1), 1);
            cairo_new_path(cr);
        }
        put(a, "ptpanel.png", c);
    }
    {   // Exchange button: a round plus.
        Canvas c(30, 30);
        cairo_t* cr = c.cr();
        // The dark disc lies 1.5 points lower than the face painted over it, so only a thin
        // crescent stays visible as the button's lip.
        ellipse(cr, 15, 16, 13, 13);
        setColor(cr, pal::woodDark);
        cairo_fill(cr);
        ellipse(cr, 15, 14.5, 13, 13);
        fillOutlined(cr, Color::hex(0xffe58a), Color::hex(0xf0b23a), 1, 28, Color::hex(0x9a6512), 1.8);
        // Both bars go into one path and run in the same direction, so cairo's default winding
        // rule fills their crossing solid; the even-odd rule would leave a hole there. Both are
        // centred at (15, 14.5), the middle of the face and not of the canvas.
        roundedRect(cr, 13, 7, 4, 15, 2);
        roundedRect(cr, 7.5, 12.5, 15, 4, 2);
        setColor(cr, pal::white);
        cairo_fill_preserve(cr);
        strokeSoft(cr, Color::hex(0x9a6512), 0.8);
        cairo_new_path(cr);
        put(a, "ptbutton.png", c);
    }
    for (int g = 1; g <= 2; ++g) {
        Canvas c(22, 16);
        // Frame 1 is the silver coin and frame 2 the gold one. Half sizes of 10 and 7 leave one
        // point around the coin for its edge.
        koban(c.cr(), 11, 8, 10, 7, g == 2);
        put(a, num("koban%02d.png", g), c);
    }
}

// Builds the three plant pictures first, then the parts of the gauges. Plants 1 and 2 share the
// leaf shapes and differ in colour and sparkles, while plant 3 has a bare stem with one small bud.
void catnipObject(Atlas& a) {
    for (int k = 1; k <= 3; ++k) {
        Canvas c(54, 54);
        cairo_t* cr = c.cr();
        ellipse(cr, 27, 27, 25, 25);
        Color bg = k == 3 ? Color::hex(0xe9e4dc) : (k == 2 ? Color::hex(0xfff1b8) : Color::hex(0xe6f6da));
        fillOutlined(cr, bg.lighter(0.5), bg, 2, 52, pal::woodDark, 2);
        // Pot.
        cairo_move_to(cr, 15, 32);
        cairo_line_to(cr, 39, 32);
        cairo_line_to(cr, 35, 47);
        cairo_line_to(cr, 19, 47);
        cairo_close_path(cr);
        fillOutlined(cr, Color::hex(0xf0a070), Color::hex(0xc8683e), 32, 47, pal::outline, 1.6);
        roundedRect(cr, 13, 29, 28, 6, 2);
        fillOutlined(cr, Color::hex(0xf7b488), Color::hex(0xd97a4a), 29, 35, pal::outline, 1.4);
        if (k != 3) {
            Color leafTop = k == 2 ? Color::hex(0xffe070) : pal::leaf, leafBot = k == 2 ? Color::hex(0xe0a020) : pal::leafDark;
            // Each row holds a leaf's x, its y and its turn in radians. With y pointing down a
            // positive angle leans right: the third leaf, at (35, 19) turned by 0.7, has its tip
            // near (40.2, 12.9).
            const double leaves[5][3] = {{27, 14, 0}, {19, 19, -0.7}, {35, 19, 0.7}, {22, 25, -1.2}, {32, 25, 1.2}};
            for (auto& l : leaves) {
                // Save and restore keep the move and turn to one leaf; without them the next leaf
                // would start from the previous leaf's axes. The shape is drawn upright around the
                // origin, so the colour range of -8 to 7 is given in the leaf's own coordinates.
                cairo_save(cr);
                cairo_translate(cr, l[0], l[1]);
                cairo_rotate(cr, l[2]);
                cairo_move_to(cr, 0, 7);
                cairo_curve_to(cr, -6, 2, -5, -5, 0, -8);
                cairo_curve_to(cr, 5, -5, 6, 2, 0, 7);
                cairo_close_path(cr);
                fillOutlined(cr, leafTop, leafBot, -8, 7, pal::outline, 1.3);
                // The midrib is drawn inside the same saved state, which lets one vertical line
                // serve as the vein of all five leaves whatever their angle.
                cairo_move_to(cr, 0, 6);
                cairo_line_to(cr, 0, -5);
                setColor(cr, leafBot.darker(0.2));
                cairo_set_line_width(cr, 0.8);
                cairo_stroke(cr);
                cairo_restore(cr);
            }
            if (k == 2) {
                sparkle(cr, 12, 12, 5, pal::white);
                sparkle(cr, 43, 15, 4, pal::white);
            }
        } else {
            cairo_move_to(cr, 27, 29);
            cairo_curve_to(cr, 27, 24, 30, 22, 32, 21);
            setColor(cr, pal::leafDark);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            ellipse(cr, 32.5, 20.5, 2.5, 1.5);
            setColor(cr, pal::leaf);
            cairo_fill(cr);
        }
        put(a, num("matatabi%02d.png", k), c);
    }
    {   // Gauge fill and background: plain white (the game tints it).
        // The size of 10 × 40 with a corner radius of 3 equals the opening in the tube frames
        // below. Change the two together, or the fill will show a gap or stick out.
        Canvas c(10, 40);
        roundedRect(c.cr(), 0, 0, 10, 40, 3);
        setColor(c.cr(), pal::white);
        cairo_fill(c.cr());
        put(a, "gauge.png", c);
    }
    // Indexed by k - 1, so the order of the colours decides which of the frames gauge01 to gauge04
    // gets which tint.
    static const unsigned tint[4] = {0xa22824, 0x89a935, 0x468c9e, 0xf5cd1f};
    for (int k = 1; k <= 4; ++k) {
        // A glass tube frame over the fill, coloured like the catnip.
        Canvas c(16, 46);
        cairo_t* cr = c.cr();
        Color t = Color::hex(tint[k - 1]);
        // With the even-odd rule the inner rectangle cuts a hole in the outer one, so only the
        // ring is painted and the fill behind stays visible. Under the winding rule the two
        // rectangles, which run in the same direction, would fill the whole tube.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        roundedRect(cr, 0.5, 0.5, 15, 45, 5);
        roundedRect(cr, 3, 3, 10, 40, 3);
        fillVertical(cr, t.lighter(0.4), t.darker(0.1), 0, 46);
        cairo_new_path(cr);
        // The default rule is put back so that the shapes that follow are filled in the usual way.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        roundedRect(cr, 0.75, 0.75, 14.5, 44.5, 5);
        strokeSoft(cr, pal::outline, 1.2);
        cairo_new_path(cr);
        roundedRect(cr, 3, 3, 10, 40, 3);
        strokeSoft(cr, t.darker(0.35), 0.8);
        cairo_new_path(cr);
        // The opening runs from y 3 to y 43, so the ticks at 13, 23 and 33 mark its quarters.
        for (int i = 1; i < 4; ++i) {
            cairo_move_to(cr, 3, 3 + i * 10);
            cairo_line_to(cr, 6, 3 + i * 10);
        }
        setColor(cr, t.darker(0.3).withAlpha(0.8));
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        // The highlight lies over the transparent opening itself, so it tints whatever is shown
        // through the glass.
        roundedRect(cr, 4, 4, 2, 30, 1);
        setColor(cr, pal::white.withAlpha(0.55));
        cairo_fill(cr);
        put(a, num("gauge%02d.png", k), c);
    }
    {   // The status screen's horizontal gauge track.
        Canvas c(88, 12);
        cairo_t* cr = c.cr();
        roundedRect(cr, 0.75, 0.75, 86.5, 10.5, 5);
        fillOutlined(cr, Color::hex(0xe9dcc6), Color::hex(0xfff7ea), 0, 12, pal::woodDark, 1.5);
        roundedRect(cr, 3, 3, 82, 6, 3);
        setColor(cr, Color::hex(0x000000, 0.08));
        cairo_fill(cr);
        put(a, "gauge05.png", c);
    }
}

// The bubble is the same for the seven frames and n selects the sign inside it: 1 to 3 have a
// drawing of their own and 4 to 7 show rising numbers or sizes of hearts.
void bubbles(Atlas& a) {
    for (int n = 1; n <= 7; ++n) {
        Canvas c(42, 38);
        cairo_t* cr = c.cr();
        // Speech bubble with a tail at the bottom left.
        cairo_move_to(cr, 11, 28);
        cairo_line_to(cr, 7, 37);
        cairo_line_to(cr, 18, 30);
        cairo_close_path(cr);
        fillOutlined(cr, pal::white, pal::white, 28, 37, pal::outline, 1.6);
        ellipse(cr, 21, 16.5, 19.5, 14.5);
        fillOutlined(cr, pal::white, Color::hex(0xfff3f0), 2, 31, pal::outline, 1.8);
        // The body was painted over the tail, so its outline cuts the two apart. This white line,
        // 2.2 wide against the outline's 1.8, follows the lower rim from x 11 to 17.5 and opens
        // the tail into the bubble.
        cairo_move_to(cr, 11, 28.5);
        cairo_line_to(cr, 17.5, 29.7);
        setColor(cr, pal::white);
        cairo_set_line_width(cr, 2.2);
        cairo_stroke(cr);
        switch (n) {
        case 1:  // asleep
            // The three letters shrink from 12 to 7 while they move right and up, which makes them
            // drift away from the sleeper.
            label(cr, "Z", 14, 20, 12, Color::hex(0x5a9fcf), pal::white, 0);
            label(cr, "z", 23, 15, 9, Color::hex(0x5a9fcf), pal::white, 0);
            label(cr, "z", 30, 10, 7, Color::hex(0x5a9fcf), pal::white, 0);
            break;
        case 2: {  // dislike: a tangled scribble and a little sweat drop
            cairo_move_to(cr, 10, 17);
            for (int i = 0; i < 40; ++i) {
                // Dividing by 39.0 takes t from exactly 0 to exactly 1 over 40 points; an integer
                // division would stay at 0 until the last one. The angle makes three full turns
                // while the centre slides from x 12 to x 30, so the circle is drawn out into
                // overlapping loops.
                double t = i / 39.0, ang = t * 6 * M_PI;
                cairo_line_to(cr, 12 + t * 18 + std::cos(ang) * 4.5, 16.5 + std::sin(ang) * 5.5);
            }
            setColor(cr, Color::hex(0x5e4a7a));
            cairo_set_line_width(cr, 1.6);
            cairo_stroke(cr);
            // The drop starts and ends at its tip, (34, 5). The path is kept after the fill so
            // that the thin outline follows the same curves.
            cairo_move_to(cr, 34, 5);
            cairo_curve_to(cr, 31, 10, 31, 13, 34, 13);
            cairo_curve_to(cr, 37, 13, 37, 10, 34, 5);
            setColor(cr, Color::hex(0x9fd3f0));
            cairo_fill_preserve(cr);
            strokeSoft(cr, Color::hex(0x5a9fcf), 0.8);
            cairo_new_path(cr);
            break;
        }
        case 3:  // no gain
            for (int i = 0; i < 3; ++i) {
                // The dots stand at x 13, 21 and 29, evenly around the bubble's middle at 21.
                ellipse(cr, 13 + i * 8, 18, 2.3, 2.3);
                setColor(cr, pal::greyDark);
                cairo_fill(cr);
            }
            break;
        default: {  // 4…7: more and bigger hearts
            // n from 4 to 7 becomes 1 to 4. The first three values are real counts, but 4 means
            // one big heart with sparkles, not four hearts.
            int hearts = n - 3;
            static const double pos[4][3] = {{21, 17, 13}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
            (void)pos;
            if (hearts == 1) {
                heart(cr, 21, 18, 14);
                fillOutlined(cr, Color::hex(0xff9db1), Color::hex(0xe8486c), 10, 26, pal::pinkDark.darker(0.3), 1.2);
            } else if (hearts == 2) {
                heart(cr, 15, 19, 11);
                fillOutlined(cr, Color::hex(0xff9db1), Color::hex(0xe8486c), 10, 26, pal::pinkDark.darker(0.3), 1.1);
                heart(cr, 27, 16, 13);
                fillOutlined(cr, Color::hex(0xff9db1), Color::hex(0xe8486c), 8, 24, pal::pinkDark.darker(0.3), 1.1);
            } else if (hearts == 3) {
                heart(cr, 12, 20, 9);
                fillOutlined(cr, Color::hex(0xff9db1), Color::hex(0xe8486c), 12, 26, pal::pinkDark.darker(0.3), 1);
                heart(cr, 30, 20, 9);
                fillOutlined(cr, Color::hex(0xff9db1), Color::hex(0xe8486c), 12, 26, pal::pinkDark.darker(0.3), 1);
                // The large middle heart comes last so that it overlaps the two small ones beside
                // it.
                heart(cr, 21, 15, 13);
                fillOutlined(cr, Color::hex(0xff9db1), Color::hex(0xe8486c), 6, 22, pal::pinkDark.darker(0.3), 1.1);
            } else {
                heart(cr, 21, 18, 20);
                fillOutlined(cr, Color::hex(0xffb3c4), Color::hex(0xf0306a), 6, 28, pal::pinkDark.darker(0.35), 1.4);
                sparkle(cr, 9, 9, 4, pal::lemonDark);
                sparkle(cr, 34, 8, 3.5, pal::lemonDark);
                sparkle(cr, 35, 24, 3, pal::lemonDark);
                ellipse(cr, 16, 12, 2.5, 1.6);
                setColor(cr, pal::white.withAlpha(0.8));
                cairo_fill(cr);
            }
        }
        }
        put(a, num("manzoku%02d.png", n), c);
    }
}

void buttons(Atlas& a) {
    // name and text point at string literals, which live as long as the program, so copying a B is
    // enough to keep them valid.
    struct B { const char* name; const char* text; Scheme s; double w, h; };
    std::vector<B> list = {
        // Yes and no stand side by side 10 points apart: 138 points in all,
        // which leaves air inside the smallest popup that asks a question.
        {"buttonA_01.png", "是", schemeWarm(), 64, 32},
        {"buttonA_02.png", "否", schemeCool(), 64, 32},
        {"buttonA_03.png", "OK", schemeWarm(), 80, 34},
        {"buttonA_04.png", "登录", schemeGreen(), 96, 36},
        {"buttonA_05.png", "OK", schemePink(), 96, 36},
        {"buttonA_06.png", "修改", schemeGreen(), 96, 36},  // the settings' name change (registration says 登录)
    };
    for (auto& b : list) {
        Canvas c(b.w, b.h);
        // The lettering follows the button's height: 32 points high gives size 16, and 36 gives
        // 18.
        textButton(c.cr(), b.w, b.h, b.text, b.s, b.h * 0.5);
        put(a, b.name, c);
    }
    // Option menu: drawn with 5 points of air above and below, so the column's
    // −10 spacing lines them up edge to edge; the column of the seven shown
    // (262 points) stays clear of the title ribbon above and the menu bar below.
    static const char* options[8] = {"游戏说明", "排行榜", "来访记录", "设置", "敬请期待", "客服支持", "制作人员", "使用条款"};
    // Runs parallel to options: entry i colours the word at i, and the frame number is i + 1. A
    // change in the order must be made in both arrays.
    static const Scheme optionSchemes[8] = {schemeSky(), schemeLemon(), schemePink(), schemeGreen(),
                                            schemeCream(), schemeLavender(), schemeWarm(), schemeCool()};
    for (int i = 0; i < 8; ++i) {
        Canvas c(200, 46);
        cairo_t* cr = c.cr();
        // textButton takes no position and fills from the origin, so the axes are moved instead.
        // The 36-point button then covers y 5 to 41 of the 46-point picture. The move also applies
        // to the paw, whose y of 16 ends up at 21. Nothing has to be undone because the next pass
        // has a new canvas.
        cairo_translate(cr, 0, 5);
        textButton(cr, 200, 36, options[i], optionSchemes[i], 16);
        paw(cr, 22, 16, 12, pal::white.withAlpha(0.55));
        put(a, num("buttonB_%02d.png", i + 1), c);
    }
    // Exchange directions: icons and words on the left, a plain plate on the
    // right for the amounts the game writes on it.
    for (int k = 5; k <= 6; ++k) {
        Canvas c(240, 50);
        cairo_t* cr = c.cr();
        // The frame number sets the direction: 5 turns silver into gold and 6 turns gold into
        // silver. The coin left of the arrow is what the player gives and takes the opposite metal
        // to the one on the right, so for 5 koban gets false first and true second.
        bool toGold = k == 5;
        textButton(cr, 240, 48, "", toGold ? schemeLemon() : schemeCool(), 0, 16);
        koban(cr, 22, 21, 12, 9, !toGold);
        label(cr, "→", 43, 21, 14, pal::woodDark, pal::white, 1.5);
        koban(cr, 64, 21, 12, 9, toGold);
        label(cr, toGold ? "银换金" : "金换银", 103, 21, 14, pal::white, pal::woodDark, 2.2);
        // The plate is centred 54 points right of the button's centre, where
        // the game writes the amounts.
        roundedRect(cr, 136, 9, 76, 25, 12.5);
        // The plate runs from x 136 to 212, so its middle is 174, measured against a button centre
        // of 120. Keep that middle if the plate is made wider, or the amounts will sit off centre.
        fillOutlined(cr, Color::hex(0x8e5a32), Color::hex(0x6b4226), 9, 34, pal::outline, 1.4);
        put(a, num("buttonC_02_%02d.png", k), c);
    }
    {   // The exchange's panel, 264 × 300 centred on the screen: the rate
        // above, the two direction buttons (whose column the game centres 91
        // points below the panel's centre) in its lower part.
        Canvas c(264, 300);
        cairo_t* cr = c.cr();
        card(cr, 0, 0, 264, 300, 18);
        // This tinted field ends at y 140. It holds the coins and their amounts, while the two
        // sentences at 158 and 177 stand below it on the plain card.
        roundedRect(cr, 18, 18, 228, 122, 14);
        setColor(cr, Color::hex(0xfbe9cf, 0.7));
        cairo_fill(cr);
        // The silver coins are stacked upwards at y 82, 73 and 64. Drawing the lowest first leaves
        // the top coin whole and shows the others as edges beneath it.
        for (int i = 0; i < 3; ++i) koban(cr, 70, 82 - i * 9, 20, 13, false);
        label(cr, "⇄", 132, 68, 26, pal::woodDark, pal::white, 2);
        koban(cr, 194, 68, 22, 15, true);
        sparkle(cr, 220, 46, 5, pal::lemonDark);
        // The rate of 100 silver to 1 gold is part of the picture: it stands in these two amounts
        // and again in the sentence below. A different rate in the game would need all three texts
        // changed and the picture built again.
        label(cr, "100枚", 70, 116, 13, pal::woodDark, pal::white, 1.5);
        label(cr, "1枚", 194, 116, 13, pal::woodDark, pal::white, 1.5);
        label(cr, "银小判100枚可以换金小判1枚", 132, 158, 13, pal::woodDark, pal::white, 1.5, 232);
        label(cr, "金小判也可以换回银小判", 132, 177, 11, pal::woodDark.withAlpha(0.8), pal::white, 1.2, 232);
        put(a, "kakin01.png", c);
    }
    static const char* rank[3] = {"满足度排行榜", "品种排行榜", "猫咪数排行榜"};
    for (int i = 0; i < 3; ++i) {
        Canvas c(200, 46);
        cairo_t* cr = c.cr();
        // The schemes repeat those that titleBars gives to the bars with the same three titles, so
        // a ranking keeps its colour from button to heading.
        textButton(cr, 200, 46, rank[i], i == 0 ? schemePink() : (i == 1 ? schemeSky() : schemeGreen()), 17);
        star(cr, 20, 20, 8, 3.8, 5);
        fillOutlined(cr, Color::hex(0xfff3a0), pal::lemonDark, 12, 28, Color::hex(0xa67a12), 1.2);
        put(a, num("buttonC_03_%02d.png", i + 1), c);
    }
    static const char* shops[3] = {"道具商店", "设施商店", "打工"};
    for (int i = 0; i < 3; ++i) {
        Canvas c(190, 56);
        cairo_t* cr = c.cr();
        textButton(cr, 190, 56, "", i == 0 ? schemeWarm() : (i == 1 ? schemeSky() : schemeGreen()), 0, 18);
        ellipse(cr, 30, 26, 18, 18);
        fillOutlined(cr, pal::white, pal::cream, 8, 44, pal::outline, 1.5);
        if (i == 0) {  // a ball of yarn
            ellipse(cr, 30, 26, 11, 11);
            fillOutlined(cr, Color::hex(0xff9db1), Color::hex(0xe86f8c), 15, 37, pal::outline, 1.4);
            for (int q = 0; q < 3; ++q) {
                // The threads are three arcs of radius 9 with centres at x 22, 26 and 30, each
                // spanning 0.9 radians above and below the middle. They bulge right to x 31, 35
                // and 39, inside the ball's edge at 41. Each stroke clears the path, so no line
                // joins one arc to the next.
                cairo_arc(cr, 30 - 8 + q * 4, 26, 9, -0.9, 0.9);
                setColor(cr, pal::white.withAlpha(0.7));
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
        } else if (i == 1) {  // a little house
            // The house reaches 14 points up and 12 down from its centre, so y 27 places its
            // visual middle at 26, the centre of the white disc.
            iconBack(cr, 30, 27);
        } else {  // a work bag
            roundedRect(cr, 18, 20, 24, 17, 3);
            fillOutlined(cr, pal::woodLight, pal::wood, 20, 37, pal::outline, 1.5);
            roundedRect(cr, 25, 15, 10, 7, 2);
            strokeSoft(cr, pal::outline, 1.6);
            cairo_new_path(cr);
        }
        // The words are outlined in the line colour of the scheme used for the button itself. The
        // two choices by i have to be kept in step.
        label(cr, shops[i], 112, 26, 20, pal::white, i == 0 ? schemeWarm().line : (i == 1 ? schemeSky().line : schemeGreen().line), 2.4);
        put(a, num("buttonD_%02d.png", i + 1), c);
    }
    {
        Canvas c(32, 32);
        cairo_t* cr = c.cr();
        ellipse(cr, 16, 17, 14.5, 14.5);
        setColor(cr, Color::hex(0xa2482e));
        cairo_fill(cr);
        ellipse(cr, 16, 15.5, 14.5, 14.5);
        fillOutlined(cr, Color::hex(0xffa184), Color::hex(0xef6f5e), 1, 30, Color::hex(0xa2482e), 1.8);
        // Two separate moves make the strokes of the cross independent, with no line joining them.
        // They meet at (16, 15.5), the centre of the raised face.
        cairo_move_to(cr, 11, 10.5);
        cairo_line_to(cr, 21, 20.5);
        cairo_move_to(cr, 21, 10.5);
        cairo_line_to(cr, 11, 20.5);
        setColor(cr, Color::hex(0xa2482e));
        cairo_set_line_width(cr, 5);
        // The same path is stroked twice: first 5 points wide in the dark colour and kept, then 3
        // points wide in white. One dark point remains on either side as a border.
        cairo_stroke_preserve(cr);
        setColor(cr, pal::white);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        put(a, "closebutton.png", c);
    }
    // Switches: on (warm) and off (grey), words baked.
    struct Sw { const char* name; bool on; };
    // Frame 01 of each pair is the on state and 02 the off state. The sound and notice pairs are
    // drawn alike, and only their frame names differ.
    for (Sw sw : {Sw{"sound01.png", true}, Sw{"sound02.png", false}, Sw{"tsuuchi01.png", true}, Sw{"tsuuchi02.png", false}}) {
        Canvas c(76, 32);
        cairo_t* cr = c.cr();
        roundedRect(cr, 1, 1, 74, 30, 15);
        if (sw.on)
            fillOutlined(cr, Color::hex(0xb4e38e), Color::hex(0x74bf5a), 1, 31, Color::hex(0x3f7a31), 1.8);
        else
            fillOutlined(cr, Color::hex(0xd8d4ce), Color::hex(0xb0aaa2), 1, 31, pal::greyDark, 1.8);
        // The knob's centre at 59 or 17 with a radius of 12 leaves 4 points to the track's end on
        // either side. The word goes to the side the knob leaves free, so its x has to move along
        // with the knob.
        double kx = sw.on ? 59 : 17;
        ellipse(cr, kx, 16, 12, 12);
        fillOutlined(cr, pal::white, pal::cream, 4, 28, sw.on ? Color::hex(0x3f7a31) : pal::greyDark, 1.5);
        paw(cr, kx, 16, 11, sw.on ? pal::pinkDark : pal::grey);
        label(cr, sw.on ? "ON" : "OFF", sw.on ? 27 : 48, 16, 12, pal::white, sw.on ? Color::hex(0x3f7a31) : pal::greyDark, 1.8);
        put(a, sw.name, c);
    }
    // Ranking type switch.
    for (int k = 1; k <= 2; ++k) {
        Canvas c(72, 26);
        // Frame 1 says the ranking covers everything and frame 2 that it covers this month.
        textButton(c.cr(), 72, 26, k == 1 ? "全部" : "本月", k == 1 ? schemeLemon() : schemeSky(), 13);
        put(a, num("ranking%02d.png", k), c);
    }
}

void arrows(Atlas& a) {
    {
        Canvas c(30, 36);
        triangleRight(c.cr(), 0, 0, 30, 36, Color::hex(0xffc28a), Color::hex(0xf08a4a));
        put(a, "sankaku01.png", c);
    }
    {   // The catalogue's page arrows stand 26 points either side of the page
        // label (at 1.4 times): the triangle keeps to the outer part of the
        // picture so that "15/15" stays clear of both.
        Canvas c(28, 26);
        triangleRight(c.cr(), 11, 0, 17, 26, Color::hex(0x9fd3f0), Color::hex(0x5a9fcf));
        put(a, "sankaku02.png", c);
    }
    {   // Tutorial arrow, pointing left (the game rotates it).
        Canvas c(56, 40);
        arrowLeft(c.cr(), 0, 0, 56, 40, Color::hex(0xffd0dc), Color::hex(0xf0608a));
        put(a, "yajirushi.png", c);
    }
    {   // Stroke hint: rub sideways.
        Canvas c(66, 34);
        cairo_t* cr = c.cr();
        // The outline goes round a double-headed arrow that mirrors itself about x 33 and y 17.
        // Points have to be moved in pairs to keep the two heads equal, and the paw sits on that
        // centre.
        cairo_move_to(cr, 2, 17);
        cairo_line_to(cr, 18, 3);
        cairo_line_to(cr, 18, 11);
        cairo_line_to(cr, 48, 11);
        cairo_line_to(cr, 48, 3);
        cairo_line_to(cr, 64, 17);
        cairo_line_to(cr, 48, 31);
        cairo_line_to(cr, 48, 23);
        cairo_line_to(cr, 18, 23);
        cairo_line_to(cr, 18, 31);
        cairo_close_path(cr);
        fillOutlined(cr, Color::hex(0xffe58a), Color::hex(0xf0b23a), 3, 31, pal::outline, 2.2);
        paw(cr, 33, 17.5, 10, pal::white.withAlpha(0.9));
        put(a, "yajirushi2.png", c);
    }
    {
        Canvas c(32, 26);
        cairo_t* cr = c.cr();
        textButton(cr, 32, 26, "", schemeSky(), 0, 8);
        // Both colours are white, so the usual shading from top to bottom gives a flat white
        // triangle.
        triangleRight(cr, 10, 5, 14, 14, pal::white, pal::white);
        put(a, "yajirushi3.png", c);
    }
}

void marks(Atlas& a) {
    {   // Padlock.
        Canvas c(30, 34);
        cairo_t* cr = c.cr();
        // With y pointing down, the arc from pi to 2 pi is the upper half circle, from (7, 14)
        // over the top to (23, 14), and the line then adds the right leg. Stroking it 6 wide and
        // again 3.5 wide leaves a dark border of 1.25 points.
        cairo_arc(cr, 15, 14, 8, M_PI, 2 * M_PI);
        cairo_line_to(cr, 23, 16);
        setColor(cr, pal::outline);
        cairo_set_line_width(cr, 6);
        cairo_stroke_preserve(cr);
        setColor(cr, Color::hex(0xc8c3bc));
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
        cairo_move_to(cr, 7, 14);
        cairo_line_to(cr, 7, 16);
        setColor(cr, pal::outline);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        // The body follows the shackle and starts at y 15, so it covers the ends of both legs,
        // which reach y 16.
        roundedRect(cr, 3, 15, 24, 17, 4);
        fillOutlined(cr, Color::hex(0xffe58a), Color::hex(0xe7a92c), 15, 32, Color::hex(0x9a6512), 1.8);
        ellipse(cr, 15, 22, 2.5, 2.5);
        setColor(cr, Color::hex(0x7a4a12));
        cairo_fill(cr);
        // The slot needs no colour of its own: cairo_fill clears the path but keeps the source set
        // for the round part of the keyhole.
        roundedRect(cr, 14, 23, 2, 5, 1);
        cairo_fill(cr);
        put(a, "rock.png", c);
    }
    for (int k = 1; k <= 2; ++k) {
        Canvas c(56, 20);
        // Frame 1 marks something already bought and frame 2 something in use.
        textButton(c.cr(), 56, 20, k == 1 ? "已购买" : "使用中", k == 1 ? schemeSky() : schemePink(), 11, 9);
        put(a, num("shop_%d.png", k), c);
    }
    {
        Canvas c(40, 22);
        cairo_t* cr = c.cr();
        star(cr, 20, 11, 19, 15, 14);
        cairo_save(cr);
        cairo_scale(cr, 1, 0.55);
        cairo_restore(cr);
        cairo_new_path(cr);
        roundedRect(cr, 1, 1, 38, 20, 10);
        fillOutlined(cr, Color::hex(0xff8a8a), Color::hex(0xe8434f), 1, 21, Color::hex(0x9e2330), 1.6);
        label(cr, "NEW", 20, 11, 11, pal::white, Color::hex(0x9e2330), 1.4);
        put(a, "new.png", c);
    }
    {
        Canvas c(16, 16);
        cairo_t* cr = c.cr();
        ellipse(cr, 8, 8, 7, 7);
        fillOutlined(cr, Color::hex(0xffc6d3), Color::hex(0xf28aa5), 1, 15, Color::hex(0xb24a69), 1.3);
        paw(cr, 8, 8.3, 7, pal::white.withAlpha(0.9));
        put(a, "load.png", c);
    }
    // Rarity stars.
    for (int k = 5; k <= 6; ++k) {
        // Frame 5 is the golden star and frame 6 the pale one. The numbers continue a series that
        // the catalogue in Cards.cpp also adds to, with 01 to 03 and 07 to 10, so a new list frame
        // must avoid the numbers taken there.
        Canvas c(12, 12);
        cairo_t* cr = c.cr();
        star(cr, 6, 6.4, 5.6, 2.6, 5);
        if (k == 5)
            fillOutlined(cr, Color::hex(0xfff3a0), Color::hex(0xf2b81e), 0, 12, Color::hex(0xa67a12), 1);
        else
            fillOutlined(cr, Color::hex(0xf1ede6), Color::hex(0xd8d2c8), 0, 12, pal::greyDark, 1);
        put(a, num("list%02d.png", k), c);
    }
}

void titleBars(Atlas& a) {
    static const char* titles[15] = {"食物商店", "猫薄荷商店", "道具商店", "设施商店", "小判兑换", "设置", "选项", "商店",
                                     "来访记录", "排行榜", "满足度排行榜", "品种排行榜", "打工", "游戏说明", "猫咪数排行榜"};
    static const Scheme schemes[15] = {schemePink(), schemeGreen(), schemeWarm(), schemeSky(), schemeLemon(),
                                       schemeLavender(), schemeLavender(), schemeWarm(), schemePink(), schemeLemon(),
                                       schemePink(), schemeSky(), schemeGreen(), schemeSky(), schemeGreen()};
    // Title, scheme and frame number share the index, with title 0 going to frame 001. New titles
    // belong at the end of both arrays, since inserting one would shift the frame names of those
    // after it.
    for (int i = 0; i < 15; ++i) {
        Canvas c(230, 42);
        cairo_t* cr = c.cr();
        titleRibbon(cr, 230, 42, titles[i], schemes[i]);
        // The paws at x 44 and 186 are the same distance from the ribbon's middle at 115.
        paw(cr, 44, 17, 10, pal::white.withAlpha(0.6));
        paw(cr, 186, 17, 10, pal::white.withAlpha(0.6));
        put(a, num("tittlebar%03d.png", i + 1), c);
    }
}

} // namespace

// The helpers draw on canvases of their own and meet only in the atlas, so no cairo state passes
// from one to the next. What they do share is the set of frame names, which buildCards adds to as
// well.
void buildUi(Atlas& a) {
    for (int k = 1; k <= 7; ++k) menuButton(a, k);
    menuBar(a);
    hud(a);
    catnipObject(a);
    bubbles(a);
    buttons(a);
    arrows(a);
    marks(a);
    titleBars(a);
}

} // namespace pics
