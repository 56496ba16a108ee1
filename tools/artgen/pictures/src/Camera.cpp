// Camera mode, album and share icons (atlas "camera"); help topic buttons
// (atlas "play").
#include <cmath>
#include <cstdio>
#include <string>

#include "Kit.h"
#include "Sheets.h"

namespace pics {
namespace {

using namespace artgen;

// Formats one integer through a printf pattern, so fmt must hold exactly one int conversion:
// num("playinfo%02d.png", 3) gives "playinfo03.png". snprintf cuts anything past 63 characters,
// and the returned string is a copy, so the local buffer may go.
std::string num(const char* fmt, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

void viewfinder(Atlas& a) {
    Canvas c(150, 150);
    cairo_t* cr = c.cr();
    const double L = 30, m = 3;
    // Bit 0 of q picks right over left and bit 1 bottom over top, while dx and dy point inwards
    // from that corner. For q = 1 the bracket runs (147, 33), (147, 3), (117, 3).
    for (int q = 0; q < 4; ++q) {
        double x = q % 2 ? 150 - m : m, y = q / 2 ? 150 - m : m;
        double dx = q % 2 ? -1 : 1, dy = q / 2 ? -1 : 1;
        cairo_move_to(cr, x, y + dy * L);
        cairo_line_to(cr, x, y);
        cairo_line_to(cr, x + dx * L, y);
    }
    setColor(cr, pal::outline);
    cairo_set_line_width(cr, 7);
    // Keeps the path so the same brackets can be stroked again. White 4 wide over dark 7 wide
    // leaves a 1.5 rim on each side; the second stroke then clears the path for the guide frame.
    cairo_stroke_preserve(cr);
    setColor(cr, pal::white);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    // Thin guide frame.
    cairo_rectangle(cr, m, m, 150 - 2 * m, 150 - 2 * m);
    setColor(cr, pal::white.withAlpha(0.5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    put(a, "camera01.png", c);

    Canvas s(46, 46);
    // Redirects cr to the round button's canvas; the viewfinder has already been put into the
    // atlas.
    cr = s.cr();
    ellipse(cr, 23, 24.5, 21, 21);
    setColor(cr, pal::outline.withAlpha(0.6));
    cairo_fill(cr);
    ellipse(cr, 23, 23, 21, 21);
    fillOutlined(cr, pal::white, Color::hex(0xe8e4de), 2, 44, pal::outline, 2);
    ellipse(cr, 23, 23, 14, 14);
    fillOutlined(cr, Color::hex(0xff9db1), Color::hex(0xe8486c), 9, 37, Color::hex(0xb24a69), 1.6);
    paw(cr, 23, 23.5, 13, pal::white.withAlpha(0.9));
    put(a, "camera02.png", s);
}

void photoFrame(Atlas& a) {
    // The photo border: a 150-point photo area centred 10 points above the
    // frame's centre, with a wider strip at the bottom.
    Canvas c(170, 190);
    cairo_t* cr = c.cr();
    // Inside the photo rectangle two outlines overlap, which even-odd counts as outside, so the
    // photo area stays transparent. Filling it would hide the picture behind the border.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    roundedRect(cr, 1.5, 1.5, 167, 185, 6);
    cairo_rectangle(cr, 10, 10, 150, 150);
    fillVertical(cr, pal::white, Color::hex(0xf4efe6), 0, 190);
    cairo_new_path(cr);
    // The fill rule is lasting context state, so it goes back to cairo's default before the later
    // shapes are drawn.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    roundedRect(cr, 1.5, 1.5, 167, 185, 6);
    strokeSoft(cr, pal::woodDark, 2);
    cairo_new_path(cr);
    cairo_rectangle(cr, 10, 10, 150, 150);
    strokeSoft(cr, Color::hex(0xd8d0c4), 1);
    cairo_new_path(cr);
    paw(cr, 150, 175, 10, pal::pink);
    // Tape.
    cairo_save(cr);
    // Moving the origin to the tape's middle first makes the tilt turn the strip about its own
    // centre. The restore below puts the canvas coordinates back.
    cairo_translate(cr, 85, 2);
    cairo_rotate(cr, -0.05);
    cairo_rectangle(cr, -22, -6, 44, 12);
    setColor(cr, Color::hex(0xffe08a, 0.75));
    cairo_fill(cr);
    cairo_restore(cr);
    put(a, "camera03.png", c);

    // Exactly half the border's 170 by 190. The small camera's body and lens share one centre: 30
    // + 25 / 2 = 42.5 and 36 + 18 / 2 = 45.
    Canvas e(85, 95);
    cr = e.cr();
    roundedRect(cr, 2, 2, 81, 91, 5);
    setColor(cr, Color::hex(0xfff6e4, 0.8));
    cairo_fill_preserve(cr);
    double dash[] = {4, 3};
    // Confines the dash pattern to the border, so the camera outline below is solid. Cairo does
    // not save the path along with the state, hence the separate cairo_new_path.
    cairo_save(cr);
    cairo_set_dash(cr, dash, 2, 0);
    strokeSoft(cr, pal::wood, 1.6);
    cairo_restore(cr);
    cairo_new_path(cr);
    roundedRect(cr, 30, 36, 25, 18, 4);
    strokeSoft(cr, pal::wood.withAlpha(0.6), 1.6);
    cairo_new_path(cr);
    ellipse(cr, 42.5, 45, 5, 5);
    strokeSoft(cr, pal::wood.withAlpha(0.6), 1.6);
    cairo_new_path(cr);
    put(a, "alubum01.png", e);
}

void dialog(Atlas& a) {
    Canvas c(236, 130);
    card(c.cr(), 0, 0, 236, 130, 16);
    put(a, "camera04.png", c);
    // Each row carries its own width, used for both canvas and button; the height of 32 and text
    // size of 15 are fixed in the loop.
    struct B { const char* name; const char* text; Scheme s; double w; };
    for (B b : {B{"camera05.png", "保存", schemeWarm(), 76}, B{"camera06.png", "取消", schemeCool(), 76},
                B{"camera07.png", "关闭", schemeCool(), 76}, B{"camera11.png", "删除", Scheme{Color::hex(0xff9a8a), Color::hex(0xe0505a), Color::hex(0x9e2330), pal::white, Color::hex(0x9e2330)}, 56}}) {
        Canvas k(b.w, 32);
        textButton(k.cr(), b.w, 32, b.text, b.s, 15);
        put(a, b.name, k);
    }
}

void modes(Atlas& a) {
    static const char* words[3] = {"框选", "全屏", "庭院"};
    for (int m = 0; m < 3; ++m)
        for (int sel = 1; sel <= 2; ++sel) {
            Canvas c(50, 46);
            cairo_t* cr = c.cr();
            Scheme s = sel == 2 ? schemeWarm() : schemeCream();
            // The caption is left empty because the glyph and the word are drawn separately on top
            // of the plate.
            textButton(cr, 50, 46, "", s, 0, 12);
            Color ink = sel == 2 ? pal::white : pal::woodDark;
            // Glyph: a square frame, a phone screen, or a wide yard.
            double gw = m == 2 ? 30 : (m == 1 ? 16 : 20), gh = m == 2 ? 12 : (m == 1 ? 20 : 16);
            // Half the glyph's size is subtracted to keep all three shapes centred on (25, 15).
            // The yard, 30 by 12, spans x 10 to 40 and y 9 to 21, above the word at y 33.
            roundedRect(cr, 25 - gw / 2, 15 - gh / 2, gw, gh, 2);
            setColor(cr, ink);
            cairo_set_line_width(cr, 2);
            if (m == 0) {
                double dash[] = {3, 2};
                cairo_save(cr);
                cairo_set_dash(cr, dash, 2, 0);
                cairo_stroke(cr);
                cairo_restore(cr);
            } else {
                cairo_stroke(cr);
            }
            label(cr, words[m], 25, 33, 11, ink, sel == 2 ? s.line : pal::white, 1.2);
            // num takes a single integer, so the state suffix is appended afterwards: m = 1 with
            // sel = 2 gives "camera09_2.png".
            put(a, num("camera%02d", 8 + m) + "_" + std::to_string(sel) + ".png", c);
        }
}

void album(Atlas& a) {
    Canvas c(280, 380);
    cairo_t* cr = c.cr();
    roundedRect(cr, 2, 4, 276, 374, 18);
    setColor(cr, Color{0.3, 0.18, 0.08, 0.25});
    cairo_fill(cr);
    roundedRect(cr, 2, 2, 274, 372, 18);
    fillOutlined(cr, Color::hex(0xc9b6ec), Color::hex(0x9379c9), 2, 374, Color::hex(0x5e4a94), 3);
    roundedRect(cr, 14, 14, 250, 348, 10);
    fillOutlined(cr, Color::hex(0xfffaf0), Color::hex(0xf6ecdc), 14, 362, Color::hex(0x5e4a94), 1.6);
    // The holes sit in the strip between the cover's edge at x 2 and the page's edge at x 14.
    // Their centres run from y 40 to 40 + 7 * 42 = 334.
    for (int i = 0; i < 8; ++i) {
        ellipse(cr, 8, 40 + i * 42, 3, 3);
        setColor(cr, Color::hex(0x5e4a94));
        cairo_fill(cr);
    }
    roundedRect(cr, 90, 22, 100, 24, 12);
    fillOutlined(cr, Color::hex(0xffd0dc), Color::hex(0xf28aa5), 22, 46, Color::hex(0xb24a69), 1.6);
    label(cr, "相册", 140, 34, 14, pal::white, Color::hex(0xb24a69), 1.8);
    put(a, "alubum.png", c);
}

void shareIcons(Atlas& a) {
    // Generic share glyphs (no real brand marks): 1 friends, 2 a quick post,
    // 3 chat, 4 save to the gallery, 5 a photo post.
    static const unsigned bg[5][2] = {{0x7ea0e6, 0x4a6ec4}, {0x8fd6f4, 0x45a8dc}, {0x8ee08a, 0x4fb54a},
                                      {0xffc27a, 0xf0903a}, {0xf7a0c8, 0xc868b0}};
    // k starts at 1 to match the picture names, so the colour table is read at k - 1.
    for (int k = 1; k <= 5; ++k) {
        Canvas c(38, 38);
        cairo_t* cr = c.cr();
        // This darker plate ends at y 37.5 and the bright one at 35, which leaves a 2.5 lip
        // showing as the button's thickness.
        roundedRect(cr, 1.5, 2.5, 35, 35, 10);
        setColor(cr, Color::hex(bg[k - 1][1]).darker(0.3));
        cairo_fill(cr);
        roundedRect(cr, 1.5, 1, 35, 34, 10);
        fillOutlined(cr, Color::hex(bg[k - 1][0]), Color::hex(bg[k - 1][1]), 1, 35, Color::hex(bg[k - 1][1]).darker(0.35), 1.5);
        // Sets the white that every glyph starts with; cases 2 and 3 switch to a background colour
        // later for their details.
        setColor(cr, pal::white);
        switch (k) {
        case 1:  // two people
            ellipse(cr, 14, 13, 4.5, 4.5);
            ellipse(cr, 24, 14, 4, 4);
            cairo_fill(cr);
            roundedRect(cr, 7, 19, 14, 10, 5);
            roundedRect(cr, 18, 20, 13, 9, 4.5);
            cairo_fill(cr);
            break;
        case 2:  // a paper plane
            cairo_move_to(cr, 8, 18);
            cairo_line_to(cr, 30, 9);
            cairo_line_to(cr, 23, 29);
            cairo_line_to(cr, 18, 21);
            cairo_close_path(cr);
            cairo_fill(cr);
            // The crease reuses two corners of the plane and the icon's lower background colour.
            // Its index 1 is k - 1 written out, so it must follow if the icons are reordered.
            cairo_move_to(cr, 18, 21);
            cairo_line_to(cr, 30, 9);
            setColor(cr, Color::hex(bg[1][1]));
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
            break;
        case 3:  // chat bubble with dots
            roundedRect(cr, 7, 8, 24, 17, 8);
            // The tail can stay open because cairo_fill closes each subpath itself.
            cairo_move_to(cr, 12, 23);
            cairo_line_to(cr, 10, 30);
            cairo_line_to(cr, 18, 24);
            cairo_fill(cr);
            for (int i = 0; i < 3; ++i) {
                ellipse(cr, 13 + i * 6, 16.5, 1.8, 1.8);
            }
            // Cairo reads the colour when it fills, not when the path is built, so changing it
            // after the dots are added is enough.
            setColor(cr, Color::hex(bg[2][1]));
            cairo_fill(cr);
            break;
        case 4:  // download into a tray
            // Each cairo_move_to starts a new subpath, so one stroke draws shaft, arrowhead and
            // tray without lines joining them.
            cairo_move_to(cr, 19, 7);
            cairo_line_to(cr, 19, 21);
            cairo_move_to(cr, 13, 16);
            cairo_line_to(cr, 19, 22);
            cairo_line_to(cr, 25, 16);
            cairo_move_to(cr, 9, 22);
            cairo_line_to(cr, 9, 28);
            cairo_line_to(cr, 29, 28);
            cairo_line_to(cr, 29, 22);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            break;
        default:  // a picture card with a heart
            roundedRect(cr, 9, 9, 20, 18, 3);
            cairo_set_line_width(cr, 2.6);
            cairo_stroke(cr);
            heart(cr, 19, 18.5, 9);
            cairo_fill(cr);
        }
        put(a, num("sns_icon%d.png", k), c);
    }
}

} // namespace

// The steps share nothing but the atlas: each draws on its own canvases and puts them under
// distinct names.
void buildCamera(Atlas& a) {
    viewfinder(a);
    photoFrame(a);
    dialog(a);
    modes(a);
    album(a);
    shareIcons(a);
}

namespace {

// A 24-point icon for each help topic, centred at (cx, cy).
void helpIcon(cairo_t* cr, int topic, double cx, double cy) {
    // Translating before scaling keeps cx and cy in the caller's units. Shapes are then drawn
    // around the origin and shrink with their line widths: a radius of 12 becomes 8.64.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 0.72, 0.72);
    // Topics count from 1 in the order of kHelpTopics. Topic 12 has no case of its own and takes
    // the default, as would any topic added after it.
    switch (topic) {
    case 1: catHead(cr, 0, 2, 12, MiniCat{}); break;
    case 2: iconBack(cr, 0, 0); break;
    case 3: iconBowl(cr, 0, 0); break;
    case 4:
        ellipse(cr, 0, 0, 12, 12);
        fillOutlined(cr, Color::hex(0xffb3c4), Color::hex(0xe8648a), -12, 12, pal::outline, 1.8);
        // Arcs of radius 10 around x -8, -3 and 2 bulge to x 2, 7 and 12, the last one just
        // reaching the ball's edge.
        for (int q = 0; q < 3; ++q) {
            cairo_arc(cr, -8 + q * 5, 0, 10, -0.9, 0.9);
            setColor(cr, pal::white.withAlpha(0.7));
            cairo_set_line_width(cr, 1.3);
            cairo_stroke(cr);
        }
        break;
    case 5:
        for (int i = 0; i < 3; ++i) {
            // Saved for each leaf so the turns do not add up. The angles are -0.7, 0 and 0.7
            // radians; without the restore the leaves would stand at -0.7, -0.7 and 0.
            cairo_save(cr);
            cairo_rotate(cr, (i - 1) * 0.7);
            cairo_move_to(cr, 0, 12);
            cairo_curve_to(cr, -9, 4, -7, -8, 0, -13);
            cairo_curve_to(cr, 7, -8, 9, 4, 0, 12);
            fillOutlined(cr, pal::leaf, pal::leafDark, -13, 12, pal::outline, 1.5);
            cairo_restore(cr);
        }
        break;
    case 6:
        heart(cr, 0, 1, 26);
        fillOutlined(cr, Color::hex(0xff8fa8), Color::hex(0xe8486c), -12, 13, pal::outline, 1.8);
        break;
    case 7: koban(cr, 0, 0, 14, 10, true); break;
    case 8:
        roundedRect(cr, -12, -6, 24, 17, 3);
        fillOutlined(cr, pal::woodLight, pal::wood, -6, 11, pal::outline, 1.6);
        roundedRect(cr, -5, -11, 10, 7, 2);
        strokeSoft(cr, pal::outline, 1.8);
        cairo_new_path(cr);
        break;
    case 9: iconShop(cr, 0, 0); break;
    case 10: iconBook(cr, 0, 0); break;
    case 11: iconCamera(cr, 0, 0); break;
    default:
        roundedRect(cr, -13, -12, 26, 24, 3);
        fillOutlined(cr, pal::woodLight, pal::wood, -12, 12, pal::outline, 1.6);
        // The drawers repeat every 11 units, at y -9 to -1 and 2 to 10, with knobs at their
        // middles, -5 and 6.
        for (int r = 0; r < 2; ++r) {
            roundedRect(cr, -10, -9 + r * 11, 20, 8, 2);
            fillOutlined(cr, pal::cream, pal::creamDark, -9 + r * 11, -1 + r * 11, pal::outline, 1.2);
            ellipse(cr, 0, -5 + r * 11, 1.6, 1.6);
            setColor(cr, pal::woodDark);
            cairo_fill(cr);
        }
    }
    // Every case breaks out to this point, so the caller gets its own coordinates back whichever
    // icon was drawn.
    cairo_restore(cr);
}

} // namespace

// Help topics: one picture button per topic; playinfo.csv names them in its
// second field. The words are the topic titles.
const char* const kHelpTopics[] = {"游戏介绍", "猫咪来访", "食物", "道具", "猫薄荷", "满足度",
                                   "小判", "打工", "设施", "猫咪图鉴", "拍照与相册", "收纳"};

// A title's position in kHelpTopics decides its icon, colours and file number together, so moving
// a title changes all three. The first entry becomes "playinfo01.png".
void buildHelp(Atlas& a) {
    const Scheme schemes[4] = {schemePink(), schemeSky(), schemeGreen(), schemeLemon()};
    int n = sizeof kHelpTopics / sizeof kHelpTopics[0];
    for (int i = 0; i < n; ++i) {
        Canvas c(240, 44);
        cairo_t* cr = c.cr();
        // The four schemes repeat, so the fifth topic (i = 4) is pink again.
        const Scheme& s = schemes[i % 4];
        textButton(cr, 240, 44, "", schemeCream(), 0, 14);
        ellipse(cr, 24, 20.5, 17, 17);
        fillOutlined(cr, s.top.lighter(0.5), s.top, 3, 38, s.line, 1.5);
        helpIcon(cr, i + 1, 24, 20.5);
        TextStyle ts;
        ts.size = 17;
        ts.fill = pal::woodDark;
        // With left alignment, x 46 is where the title starts, clear of the disc, whose right edge
        // is at 24 + 17 = 41.
        ts.align = Align::Left;
        ts.maxWidth = 170;
        drawText(cr, kHelpTopics[i], 46, 20.5, ts);
        // 12 plus half of 17 is 20.5, the same centre line as the disc and the title.
        triangleRight(cr, 214, 12, 14, 17, s.top, s.bottom);
        put(a, num("playinfo%02d.png", i + 1), c);
    }
}

} // namespace pics
