// Popups, cards, headings, stamps, the catalogue book, the drawer, the terms
// popup parts and the guide character (atlas "parts").
#include <vector>
#include <cmath>
#include <cstdio>
#include <string>

#include "Kit.h"
#include "Sheets.h"

namespace pics {
namespace {

using namespace artgen;

std::string num(const char* fmt, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

void popups(Atlas& a) {
    {   // Shop tile.
        Canvas c(104, 112);
        cairo_t* cr = c.cr();
        card(cr, 0, 0, 104, 112, 14, Color::hex(0xfffaf0), pal::wood);
        roundedRect(cr, 10, 10, 84, 56, 10);
        setColor(cr, Color::hex(0xfbe9cf));
        cairo_fill(cr);
        put(a, "popup001.png", c);
    }
    {   // Small message popup: a title, a line and a row of buttons 30 points
        // below the centre fit inside its dashed border.
        Canvas c(170, 124);
        card(c.cr(), 0, 0, 170, 124, 16);
        paw(c.cr(), 150, 18, 12, pal::pink.withAlpha(0.45));
        put(a, "popup002.png", c);
    }
    {   // Status panel.
        Canvas c(170, 170);
        cairo_t* cr = c.cr();
        card(cr, 0, 0, 170, 170, 16, Color::hex(0xfff8ec), pal::woodDark);
        roundedRect(cr, 12, 14, 62, 62, 10);
        setColor(cr, Color::hex(0xf8e6c8));
        cairo_fill(cr);
        put(a, "popup003.png", c);
    }
    {   // Large card, about 220 × 240.
        Canvas c(220, 240);
        cairo_t* cr = c.cr();
        card(cr, 0, 0, 220, 240, 18);
        // A soft band behind the heading the game puts 20 points below the top.
        roundedRect(cr, 10, 9, 200, 24, 12);
        setColor(cr, Color::hex(0xfbe3c8, 0.8));
        cairo_fill(cr);
        for (int i = 0; i < 2; ++i) paw(cr, i ? 196 : 24, 214, 13, pal::pink.withAlpha(0.35));
        put(a, "popup004.png", c);
    }
    {   // Arrival card.
        Canvas c(200, 220);
        cairo_t* cr = c.cr();
        card(cr, 0, 0, 200, 220, 18, Color::hex(0xfff7f0), pal::pinkDark.darker(0.2));
        roundedRect(cr, 10, 9, 180, 24, 12);
        setColor(cr, Color::hex(0xffd6e0, 0.8));
        cairo_fill(cr);
        ellipse(cr, 100, 75, 58, 48);
        setColor(cr, Color::hex(0xffe3ea));
        cairo_fill(cr);
        put(a, "popup005.png", c);
    }
    {   // Tutorial frame: a notebook card.
        Canvas c(260, 150);
        cairo_t* cr = c.cr();
        card(cr, 0, 0, 260, 150, 16, Color::hex(0xfffdf6), pal::woodDark);
        for (int i = 0; i < 5; ++i) {
            cairo_move_to(cr, 16, 44 + i * 18);
            cairo_line_to(cr, 244, 44 + i * 18);
        }
        setColor(cr, Color::hex(0x9fd3f0, 0.45));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        put(a, "popup008.png", c);
    }
    {   // Nine-slice input box: white with a soft border, corners of 8. The
        // box is cut in thirds: 84 × 60 pixels make every cut a whole pixel,
        // so no seam shows where the stretched middle meets the ends.
        Canvas c(42, 30);
        cairo_t* cr = c.cr();
        roundedRect(cr, 1, 1, 40, 28, 8);
        fillOutlined(cr, Color::hex(0xf4f0ea), pal::white, 1, 29, pal::wood, 1.6);
        put(a, "nyuuryoku.png", c);
    }
    {
        Canvas c(84, 100);
        owner(c.cr(), 42, 99, 98, true);
        put(a, "owner.png", c);
    }
}

void heading(Atlas& a, const std::string& name, const std::string& text, const Scheme& s, double w = 176) {
    Canvas c(w, 32);
    titleRibbon(c.cr(), w, 32, text, s);
    put(a, name, c);
}

// The result stamp sits behind the departing cat's picture (the middle 64
// points of the card), so its words go to the two ends of a wide ribbon:
// the first half of the text left of the cat, the rest right of it.
void stamp(Atlas& a, const std::string& name, const std::string& text, const Color& col, double w, double h,
           double tilt) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, tilt);
    double bw = w * 0.92, bh = h * 0.7;
    roundedRect(cr, -bw / 2, -bh / 2, bw, bh, bh * 0.3);
    setColor(cr, pal::white.withAlpha(0.85));
    cairo_fill_preserve(cr);
    strokeSoft(cr, col, 3);
    cairo_new_path(cr);
    roundedRect(cr, -bw / 2 + 4, -bh / 2 + 4, bw - 8, bh - 8, bh * 0.22);
    strokeSoft(cr, col, 1.2);
    cairo_new_path(cr);
    // Split at the middle character (UTF-8 lead bytes).
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    const std::size_t cut = starts.empty() ? 0 : starts[starts.size() / 2];
    const double gap = 70;                   // kept free for the cat
    const double side = (bw - gap) / 2 - 6;  // width of each half's words
    const double centre = gap / 2 + side / 2 + 3;
    label(cr, text.substr(0, cut), -centre, 0, bh * 0.5, col, pal::white, 0, side);
    label(cr, text.substr(cut), centre, 0, bh * 0.5, col, pal::white, 0, side);
    put(a, name, c);
}

void cards(Atlas& a) {
    heading(a, "raiten01_1.png", "新客人来了！", schemePink());
    {
        struct R { int k; const char* text; Scheme s; };
        for (R r : {R{2, "超稀有", schemeLavender()}, R{3, "很稀有", schemeWarm()}, R{4, "稀有", schemeSky()}}) {
            Canvas c(48, 48);
            badge(c.cr(), 24, 24, 22, r.text, r.s, r.k == 4 ? 12 : 10);
            put(a, num("raiten01_%d.png", r.k), c);
        }
        for (int k = 1; k <= 2; ++k) {
            Canvas c(48, 48);
            badge(c.cr(), 24, 24, 22, k == 1 ? "活动\n限定" : "限定", k == 1 ? schemePink() : schemeLemon(), 10);
            put(a, num("genteimark_%02d.png", k), c);
        }
    }
    heading(a, "result01_1.png", "满足而归", schemeWarm());
    heading(a, "result02_1.png", "有点遗憾…", schemeCool());
    stamp(a, "result01_2.png", "大满足！", Color::hex(0xe8434f), 190, 46, -0.05);
    stamp(a, "result02_2.png", "不满足…", Color::hex(0x5a7fa8), 190, 46, 0.05);
    heading(a, "loginbonus01.png", "登录奖励", schemeLemon());
    for (int k = 1; k <= 2; ++k) {
        // A gift box; the second carries the bonus star.
        Canvas c(72, 72);
        cairo_t* cr = c.cr();
        groundShadow(cr, 36, 66, 26, 5);
        roundedRect(cr, 10, 30, 52, 34, 5);
        fillOutlined(cr, k == 2 ? Color::hex(0xffd0dc) : Color::hex(0xb9e3fa), k == 2 ? Color::hex(0xf28aa5) : Color::hex(0x72b8e6), 30, 64, pal::outline, 2);
        roundedRect(cr, 6, 22, 60, 12, 4);
        fillOutlined(cr, k == 2 ? Color::hex(0xffe0e8) : Color::hex(0xd4eefc), k == 2 ? Color::hex(0xf4a0b8) : Color::hex(0x8ecbef), 22, 34, pal::outline, 2);
        roundedRect(cr, 31, 22, 10, 42, 2);
        fillOutlined(cr, Color::hex(0xfff3a0), pal::lemonDark, 22, 64, pal::outline, 1.4);
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, 36, 22);
            cairo_curve_to(cr, 36 + s * 18, 4, 36 + s * 26, 18, 36, 22);
            fillOutlined(cr, Color::hex(0xfff3a0), pal::lemonDark, 6, 22, pal::outline, 1.6);
        }
        if (k == 2) {
            star(cr, 58, 16, 12, 5.5, 5);
            fillOutlined(cr, Color::hex(0xfff3a0), Color::hex(0xf2b81e), 4, 28, Color::hex(0xa67a12), 1.5);
            sparkle(cr, 10, 12, 5, Color::hex(0xf2b81e));
        }
        put(a, num("loginbonus02_%d.png", k), c);
    }
    heading(a, "osyougatsu1.png", "新年快乐", Scheme{Color::hex(0xff8a7a), Color::hex(0xd8343a), Color::hex(0x8a1a1e), Color::hex(0xfff3a0), Color::hex(0x8a1a1e)});
    {   // New year: a lucky cat holding a gold koban in front of a red fan,
        // drawn at 0.8 so that it ends above the popup's first line of text
        // (the picture's centre is 52 points above the popup's centre).
        Canvas c(110, 72);
        cairo_t* cr = c.cr();
        cairo_translate(cr, 55 - 65 * 0.8, 70 - 104 * 0.8);
        cairo_scale(cr, 0.8, 0.8);
        cairo_move_to(cr, 65, 92);
        cairo_arc(cr, 65, 92, 62, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        fillOutlined(cr, Color::hex(0xff8a7a), Color::hex(0xd8343a), 30, 92, Color::hex(0x8a1a1e), 2);
        for (int i = 1; i < 8; ++i) {
            double ang = M_PI + i * M_PI / 8;
            cairo_move_to(cr, 65, 92);
            cairo_line_to(cr, 65 + std::cos(ang) * 60, 92 + std::sin(ang) * 60);
        }
        setColor(cr, Color::hex(0xfff3a0, 0.6));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        MiniCat m;
        m.coat = Color::hex(0xfffaf2);
        m.patch = Color::hex(0xf0a040);
        m.stripes = false;
        m.eyesClosed = true;
        miniCat(cr, 65, 100, 76, m);
        koban(cr, 65, 82, 13, 9, true);
        put(a, "osyougatsu2.png", c);
    }
    heading(a, "seikoubonus.png", "活动奖励", schemeLavender());
    heading(a, "complete01.png", "集齐一页！", schemeLemon());
    {   // Trophy medal.
        Canvas c(92, 92);
        cairo_t* cr = c.cr();
        for (int s = -1; s <= 1; s += 2) {
            cairo_move_to(cr, 46 + s * 6, 50);
            cairo_line_to(cr, 46 + s * 22, 88);
            cairo_line_to(cr, 46 + s * 12, 82);
            cairo_line_to(cr, 46 + s * 4, 90);
            cairo_close_path(cr);
            fillOutlined(cr, s < 0 ? pal::pink : pal::sky, s < 0 ? pal::pinkDark : pal::skyDark, 50, 90, pal::outline, 1.6);
        }
        ellipse(cr, 46, 40, 32, 32);
        fillOutlined(cr, Color::hex(0xfff0a0), Color::hex(0xe7a92c), 8, 72, Color::hex(0x9a6512), 2.4);
        ellipse(cr, 46, 40, 24, 24);
        strokeSoft(cr, Color::hex(0x9a6512, 0.5), 1.5);
        cairo_new_path(cr);
        MiniCat m;
        m.coat = Color::hex(0xffe38a);
        m.patch = Color::hex(0xe7a92c);
        m.stripes = false;
        catHead(cr, 46, 43, 15, m);
        sparkle(cr, 20, 14, 6, pal::white);
        put(a, "complete02.png", c);
    }
    {   // Glow behind pictures: soft rays.
        Canvas c(150, 150);
        cairo_t* cr = c.cr();
        cairo_pattern_t* p = cairo_pattern_create_radial(75, 75, 8, 75, 75, 74);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.97, 0.7, 0.95);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.85, 0.4, 0);
        for (int i = 0; i < 12; ++i) {
            double a0 = i * M_PI / 6, a1 = a0 + M_PI / 14;
            cairo_move_to(cr, 75, 75);
            cairo_arc(cr, 75, 75, 74, a0, a1);
            cairo_close_path(cr);
        }
        cairo_set_source(cr, p);
        cairo_fill(cr);
        ellipse(cr, 75, 75, 44, 44);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        put(a, "complete03.png", c);
    }
    {   // Review request with its words baked in.
        Canvas c(260, 380);
        cairo_t* cr = c.cr();
        card(cr, 0, 0, 260, 380, 20);
        Canvas dummy(1, 1);
        roundedRect(cr, 20, 18, 220, 40, 20);
        fillOutlined(cr, Color::hex(0xffd0dc), Color::hex(0xf28aa5), 18, 58, Color::hex(0xb24a69), 2);
        label(cr, "喜欢Quillbrook吗？", 130, 37, 18, pal::white, Color::hex(0xb24a69), 2.2);
        MiniCat m1, m2;
        m2.coat = Color::hex(0x5a5552);
        m2.patch = Color::hex(0x3a3532);
        m2.eye = Color::hex(0xe8c040);
        m2.stripes = false;
        m2.facingRight = true;
        miniCat(cr, 95, 170, 90, m2);
        miniCat(cr, 165, 170, 84, m1);
        for (int i = 0; i < 5; ++i) {
            star(cr, 70 + i * 30, 196, 12, 5.5, 5);
            fillOutlined(cr, Color::hex(0xfff3a0), Color::hex(0xf2b81e), 184, 208, Color::hex(0xa67a12), 1.5);
        }
        TextStyle ts;
        ts.size = 14;
        ts.fill = pal::ink;
        ts.bold = false;
        drawText(cr, "如果您喜欢这里，", 130, 228, ts);
        drawText(cr, "请给我们一个好评吧！", 130, 248, ts);
        drawText(cr, "猫咪们会很开心的喵♪", 130, 268, ts);
        put(a, "gm_01.png", c);
    }
    {
        Canvas c(190, 50);
        cairo_translate(c.cr(), 0, 3);
        textButton(c.cr(), 190, 44, "去评价", schemeWarm(), 18);
        put(a, "gm_02.png", c);
    }
    {
        Canvas c(190, 50);
        cairo_translate(c.cr(), 0, 3);
        textButton(c.cr(), 190, 44, "以后再说", schemeCool(), 17);
        put(a, "gm_03.png", c);
    }
}

void terms(Atlas& a) {
    heading(a, "kiyaku1.png", "使用条款", schemeSky(), 180);
    {
        Canvas c(176, 34);
        textButton(c.cr(), 176, 34, "查看使用条款", schemeCream(), 14);
        put(a, "kiyaku2.png", c);
    }
    {
        Canvas c(176, 34);
        textButton(c.cr(), 176, 34, "查看隐私政策", schemeCream(), 14);
        put(a, "kiyaku3.png", c);
    }
    {
        Canvas c(84, 36);
        textButton(c.cr(), 84, 36, "同意", schemeWarm(), 17);
        put(a, "kiyaku4.png", c);
    }
    {
        Canvas c(84, 36);
        textButton(c.cr(), 84, 36, "不同意", schemeCool(), 15);
        put(a, "kiyaku5.png", c);
    }
}

void catalogue(Atlas& a) {
    {   // The book: a hard cover with a cream page.
        Canvas c(272, 392);
        cairo_t* cr = c.cr();
        roundedRect(cr, 2, 4, 268, 386, 18);
        setColor(cr, Color{0.3, 0.18, 0.08, 0.25});
        cairo_fill(cr);
        roundedRect(cr, 2, 2, 266, 384, 18);
        fillOutlined(cr, Color::hex(0xe0a96e), Color::hex(0xb9773f), 2, 386, pal::woodDark, 3);
        roundedRect(cr, 14, 14, 242, 360, 10);
        fillOutlined(cr, Color::hex(0xfffaf0), Color::hex(0xf6e8cf), 14, 374, pal::woodDark, 1.6);
        for (int i = 0; i < 9; ++i) {
            ellipse(cr, 8, 40 + i * 40, 3, 3);
            setColor(cr, pal::woodDark);
            cairo_fill(cr);
        }
        for (int i = 0; i < 6; ++i) paw(cr, 40 + i * 38, 362, 9, pal::wood.withAlpha(0.2));
        put(a, "list01.png", c);
    }
    for (int k = 2; k <= 3; ++k) {
        Canvas c(94, 94);
        cairo_t* cr = c.cr();
        Color body = k == 2 ? Color::hex(0xeaf6ff) : Color::hex(0xfff0f4);
        Color edge = k == 2 ? pal::skyDark : pal::pinkDark;
        roundedRect(cr, 1.5, 1.5, 91, 90, 12);
        fillOutlined(cr, body.lighter(0.5), body, 0, 92, edge, 2);
        roundedRect(cr, 6, 6, 82, 70, 8);
        setColor(cr, pal::white.withAlpha(0.7));
        cairo_fill(cr);
        put(a, num("list%02d.png", k), c);
    }
    {
        Canvas c(58, 26);
        textButton(c.cr(), 58, 26, "切换", schemeGreen(), 13);
        put(a, "list07.png", c);
    }
    heading(a, "list08.png", "猫咪图鉴", schemeSky(), 160);
    heading(a, "list09.png", "活动猫咪", schemePink(), 160);
    heading(a, "list10.png", "限定道具", schemeLavender(), 160);
}

void jobs(Atlas& a) {
    // Running-job button under the coin panel: the job's icon on the left,
    // a white plate on the right for the clock the game writes.
    static const unsigned colors[4] = {0xf7a8b8, 0x9fdcc0, 0xffe08a, 0x9fd3f0};
    for (int k = 1; k <= 4; ++k) {
        Canvas c(84, 36);
        cairo_t* cr = c.cr();
        Color col = Color::hex(colors[k - 1]);
        textButton(cr, 84, 36, "", Scheme{col.lighter(0.3), col.darker(0.08), col.darker(0.45), pal::white, col.darker(0.45)}, 0, 12);
        ellipse(cr, 17, 16.5, 12, 12);
        fillOutlined(cr, pal::white, pal::cream, 4, 29, col.darker(0.45), 1.4);
        label(cr, "打工", 17, 16.5, 9, col.darker(0.5), pal::white, 0);
        // The plate is centred where the game writes the clock, 14 points
        // right of the button's centre and 5 points below it.
        roundedRect(cr, 33, 15, 45, 16, 7);
        fillOutlined(cr, pal::white, Color::hex(0xf8f4ee), 15, 31, col.darker(0.45), 1.2);
        put(a, num("baito02_%d.png", k), c);
    }
    {   // Hours slider: a track (its middle 6 points above the picture's
        // centre) with tick marks below.
        Canvas c(160, 28);
        cairo_t* cr = c.cr();
        roundedRect(cr, 4, 3, 152, 10, 5);
        fillOutlined(cr, Color::hex(0xe9dcc6), Color::hex(0xfff7ea), 3, 13, pal::woodDark, 1.5);
        for (int i = 0; i <= 8; ++i) {
            double x = 10 + i * 17.5;
            cairo_move_to(cr, x, 17);
            cairo_line_to(cr, x, i % 2 ? 21 : 24);
        }
        setColor(cr, pal::woodDark.withAlpha(0.7));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        put(a, "baito03.png", c);
    }
    {
        Canvas c(22, 26);
        cairo_t* cr = c.cr();
        cairo_move_to(cr, 11, 25);
        cairo_line_to(cr, 2, 14);
        cairo_line_to(cr, 2, 4);
        cairo_curve_to(cr, 2, 1, 4, 1, 6, 1);
        cairo_line_to(cr, 16, 1);
        cairo_curve_to(cr, 18, 1, 20, 1, 20, 4);
        cairo_line_to(cr, 20, 14);
        cairo_close_path(cr);
        fillOutlined(cr, Color::hex(0xffc6d3), Color::hex(0xee8cb7), 1, 25, Color::hex(0xb24a69), 1.6);
        paw(cr, 11, 10, 9, pal::white.withAlpha(0.9));
        put(a, "baito04.png", c);
    }
}

void drawer(Atlas& a) {
    // Storage drawer: a wooden cabinet panel with eight cubbies on the left
    // and a pull handle with the word at the lower right.
    Canvas c(170, 320);
    cairo_t* cr = c.cr();
    roundedRect(cr, 2, 2, 164, 316, 14);
    setColor(cr, Color{0.3, 0.18, 0.08, 0.25});
    cairo_fill(cr);
    roundedRect(cr, 1.5, 1.5, 164, 314, 14);
    fillOutlined(cr, pal::woodLight, pal::wood, 0, 316, pal::woodDark, 2.4);
    // Wood grain.
    for (int i = 0; i < 14; ++i) {
        cairo_move_to(cr, 8, 12 + i * 22);
        cairo_curve_to(cr, 50, 8 + i * 22, 100, 16 + i * 22, 160, 12 + i * 22);
    }
    setColor(cr, pal::woodDark.withAlpha(0.15));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // Inner board holding the items: the game lays the stored kinds out in
    // two columns at x 39 and 107 of the picture (frames 57 wide) and four
    // rows 76 apart around the middle.
    roundedRect(cr, 7, 8, 134, 304, 10);
    fillOutlined(cr, Color::hex(0xfff4df), Color::hex(0xf3dfbd), 8, 312, pal::woodDark, 1.6);
    const double ys[4] = {160 - 114, 160 - 38, 160 + 38, 160 + 114};
    for (double y : ys) {
        cairo_move_to(cr, 11, y + 33);
        cairo_line_to(cr, 137, y + 33);
        setColor(cr, pal::wood.withAlpha(0.5));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    // Handle: a tab with the word.
    // Handle at the lower right, below the drag strip along the right edge.
    roundedRect(cr, 143, 258, 24, 56, 9);
    fillOutlined(cr, Color::hex(0xffd0dc), Color::hex(0xf28aa5), 258, 314, Color::hex(0xb24a69), 2);
    TextStyle ts;
    ts.size = 12;
    ts.fill = pal::white;
    ts.outline = Color::hex(0xb24a69);
    ts.outlineWidth = 1.6;
    drawText(cr, "收", 155, 274, ts);
    drawText(cr, "纳", 155, 290, ts);
    ellipse(cr, 155, 305, 3.5, 3.5);
    setColor(cr, pal::white);
    cairo_fill(cr);
    put(a, "monooki.png", c);
}

} // namespace

void buildCards(Atlas& a) {
    popups(a);
    cards(a);
    terms(a);
    catalogue(a);
    jobs(a);
    drawer(a);
}

} // namespace pics
