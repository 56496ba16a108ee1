// The two visiting cats. The TV cat wears an antenna headband (set 1 holds
// a remote control, set 2 a popcorn bucket); the sales cat wears a cap and a
// necktie and carries a welcome banner. Close-ups ("PRpopup", "eigyoupop")
// peek over the top edge of a popup panel: their paws sit on its rim.
#include "Visitors.h"

#include <cmath>
#include <functional>

#include "CatDraw.h"
#include "artgen/Shapes.h"
#include "artgen/Text.h"

namespace qbcats {
namespace {

using artgen::Canvas;
using artgen::Image;
using artgen::setColor;
constexpr double kPi = 3.14159265358979323846;

// Describes a cat that is not in the kinds table, so findKind(9001) gives null. The light state
// changes nothing but wearColor, and the seed is fixed, so the two states are the same cat with a
// yellow or a red antenna light and can alternate without the coat flickering.
Kind tvCat(bool lightOn) {
    Kind k;
    k.id = 9001;
    k.coat = Color::hex(0x9cabc4);
    k.marks = k.coat.darker(0.3);
    k.white = White::Bicolor;
    k.eyeL = k.eyeR = Color::hex(0xf3d23e);
    k.wear = Wear::Antenna;
    k.wearColor = lightOn ? Color::hex(0xffd84a) : Color::hex(0xef5a4a);
    k.chubby = true;
    k.seed = 9001;
    return k;
}

// Also kept outside the kinds table, under id 9002. Fields not set here keep the Kind defaults, so
// this cat has normal ears, a long tail and an average build.
Kind salesCat() {
    Kind k;
    k.id = 9002;
    k.coat = Color::hex(0xf0a65c);
    k.marks = Color::hex(0xcf7236);
    k.stripes = Stripes::Tabby;
    k.white = White::Socks;
    k.eyeL = k.eyeR = Color::hex(0x8fcb52);
    k.wear = Wear::Sales;
    k.wearColor = Color::hex(0x3f6fc4);
    k.seed = 9002;
    return k;
}

// Drops any path left over from earlier drawing first, since a leftover would be filled and
// stroked together with the rectangle.
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_path(cr);
    artgen::roundedRect(cr, x, y, w, h, r);
}

// Works on the path the caller has just built. The fill keeps that path for the outline, and the
// stroke then consumes it, so the caller must build a new path before calling again. The outline
// is centred on the edge, half of it lying outside the shape.
void fillStroke(cairo_t* cr, const Color& fill, const Color& line, double lw) {
    setColor(cr, fill);
    cairo_fill_preserve(cr);
    setColor(cr, line);
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
}

void sparkle(cairo_t* cr, double x, double y, double s, const Color& c) {
    cairo_new_path(cr);
    artgen::star(cr, x, y, s, s * 0.3, 4);
    setColor(cr, c);
    cairo_fill(cr);
}

// A remote control held upright.
void remote(cairo_t* cr, double x, double y, double s, double rot) {
    // The shape is drawn around its own origin, so x and y give its centre and the rotation turns
    // it in place. At scale 1 it is 6 wide and 14 tall. The matching restore keeps the turned axes
    // from affecting whatever is drawn next.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rot);
    cairo_scale(cr, s, s);
    roundRectPath(cr, -3, -7, 6, 14, 2);
    fillStroke(cr, Color::hex(0x5a5f70), Color::hex(0x2e3140), 0.8);
    artgen::ellipse(cr, 0, -4.4, 1.2, 1.2);
    setColor(cr, Color::hex(0xef5a4a));
    cairo_fill(cr);
    // Three rows of two buttons: c takes the values -1 and 1, which gives x = -1.2 and 1.2, and
    // the rows fall at y = -1, 1.4 and 3.8.
    for (int r = 0; r < 3; ++r)
        for (int c = -1; c <= 1; c += 2) {
            cairo_new_path(cr);
            artgen::ellipse(cr, c * 1.2, -1 + r * 2.4, 0.7, 0.6);
            setColor(cr, Color::hex(0xd8dce8));
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// A striped popcorn bucket, centred on x, its rim at y.
void popcorn(cairo_t* cr, double x, double y, double w, double h) {
    double lw = 0.9;
    // Popcorn heaped over the rim.
    for (int i = 0; i < 9; ++i) {
        // Lays out nine kernels in two rows. The first five fill the lower row in steps of 0.21 w;
        // the other four start again 0.1 w further right, about half a step, so they sit over the
        // gaps.
        double px = x - w * 0.42 + (i % 5) * w * 0.21 + (i / 5) * w * 0.1;
        // The second row is 3 higher, and odd kernels rise by another 1.2 so the heap looks
        // uneven. Kernel 0 is at y - 1.5 and kernel 5 at y - 5.7.
        double py = y - 1.5 - (i / 5) * 3 - (i % 2) * 1.2;
        cairo_new_path(cr);
        artgen::ellipse(cr, px, py, w * 0.13, w * 0.12);
        fillStroke(cr, Color::hex(0xfff4cc), Color::hex(0xc8a060), lw * 0.8);
    }
    cairo_new_path(cr);
    // The bucket narrows from w at the rim to 0.76 w at the bottom. It is painted after the
    // kernels so that its front covers their lower halves.
    cairo_move_to(cr, x - w / 2, y);
    cairo_line_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w * 0.38, y + h);
    cairo_line_to(cr, x - w * 0.38, y + h);
    cairo_close_path(cr);
    // The clip set below can be lifted again only by restoring this saved state.
    cairo_save(cr);
    setColor(cr, Color::hex(0xfdfbf6));
    cairo_fill_preserve(cr);
    // Confines the stripes to the bucket's outline.
    cairo_clip_preserve(cr);
    setColor(cr, Color::hex(0xe8544a));
    // Stepping by two gives three stripes. Their centres lie at -0.24, 0 and 0.24 w on the rim and
    // at -0.18, 0 and 0.18 w at the bottom, and they get thinner on the way down, so they follow
    // the taper.
    for (int i = -2; i <= 2; i += 2) {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, x + i * w * 0.12 - w * 0.07, y);
        cairo_line_to(cr, x + i * w * 0.12 + w * 0.07, y);
        cairo_line_to(cr, x + i * w * 0.09 + w * 0.055, y + h);
        cairo_line_to(cr, x + i * w * 0.09 - w * 0.055, y + h);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    // The outline has to be built again because cairo does not keep the path in the saved state
    // and the stripes replaced it. It is stroked after the clip is gone; inside the clip the outer
    // half of the line would be cut off.
    cairo_new_path(cr);
    cairo_move_to(cr, x - w / 2, y);
    cairo_line_to(cr, x + w / 2, y);
    cairo_line_to(cr, x + w * 0.38, y + h);
    cairo_line_to(cr, x - w * 0.38, y + h);
    cairo_close_path(cr);
    setColor(cr, Color::hex(0x9a3a30));
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
}

// A gold oval coin.
void koban(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_new_path(cr);
    artgen::ellipse(cr, x, y, rx, ry);
    // The gradient runs from the top left of the coin to the bottom right, so the light seems to
    // come from the upper left, where the highlight below is placed too.
    cairo_pattern_t* g = cairo_pattern_create_linear(x - rx, y - ry, x + rx, y + ry);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.93, 0.55);
    cairo_pattern_add_color_stop_rgb(g, 0.5, 0.96, 0.76, 0.22);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.85, 0.6, 0.12);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern while it is the source, so ours is
    // dropped here. Without this call the pattern would leak with each coin.
    cairo_pattern_destroy(g);
    setColor(cr, Color::hex(0x9a6a1a));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    setColor(cr, Color::hex(0xb8862a));
    cairo_set_line_width(cr, 0.7);
    // Five engraved lines, the outermost at 0.56 rx from the centre. The ellipse is still about
    // 0.83 ry high there, so lines of 0.55 ry stay inside the coin.
    for (int i = -2; i <= 2; ++i) {
        cairo_new_path(cr);
        cairo_move_to(cr, x + i * rx * 0.28, y - ry * 0.55);
        cairo_line_to(cr, x + i * rx * 0.28, y + ry * 0.55);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    artgen::ellipse(cr, x - rx * 0.35, y - ry * 0.45, rx * 0.22, ry * 0.12);
    setColor(cr, Color::hex(0xffffff, 0.55));
    cairo_fill(cr);
}

// A tiny television with a play mark.
void miniTv(cairo_t* cr, double x, double y, double w) {
    // The height follows from the width, so a set 26 wide is about 18.7 tall. x and y give its
    // centre.
    double h = w * 0.72;
    roundRectPath(cr, x - w / 2, y - h / 2, w, h, w * 0.14);
    fillStroke(cr, Color::hex(0xf0a65c), Color::hex(0x8e5a32), 1.1);
    roundRectPath(cr, x - w * 0.4, y - h * 0.36, w * 0.62, h * 0.72, w * 0.08);
    fillStroke(cr, Color::hex(0x9fd3f0), Color::hex(0x5a9fcf), 0.8);
    cairo_new_path(cr);
    // The screen reaches from -0.4 w to 0.22 w, which puts its middle at -0.09 w. The play mark is
    // placed around that point and not around the middle of the cabinet.
    double cx = x - w * 0.09;
    cairo_move_to(cr, cx - w * 0.08, y - h * 0.16);
    cairo_line_to(cr, cx + w * 0.12, y);
    cairo_line_to(cr, cx - w * 0.08, y + h * 0.16);
    cairo_close_path(cr);
    setColor(cr, Color::hex(0xffffff));
    cairo_fill(cr);
    // The two knobs share the strip to the right of the screen, one above and one below the centre
    // line.
    for (int i = 0; i < 2; ++i) {
        cairo_new_path(cr);
        artgen::ellipse(cr, x + w * 0.34, y - h * 0.15 + i * h * 0.3, w * 0.05, w * 0.05);
        setColor(cr, Color::hex(0x8e5a32));
        cairo_fill(cr);
    }
}

// Close-up: shoulders, a big head and two paws on the panel rim.
struct Bust {
    Expr expr = Expr::Open;
    bool mouth = false;
    bool blush = false;
    double pawLift = 0;  // raise the paws (holding something)
};

// Paints from back to front: shoulders, white chest, head, then paws, so that each part overlaps
// the one before. Positions are mostly fractions of w and h, and the bottom edge h stands for the
// rim of the panel.
void paintBust(cairo_t* cr, const Kind& k, double w, double h, const Bust& b) {
    double cx = w / 2;
    // Shoulders.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - w * 0.36, h);
    // Both ends of the curve lie on the bottom edge. It passes about 0.66 h at its highest, since
    // a curve does not reach its control points at 0.55 h, and the head covers that top.
    cairo_curve_to(cr, cx - w * 0.36, h * 0.55, cx + w * 0.36, h * 0.55, cx + w * 0.36, h);
    cairo_close_path(cr);
    Color line = outlineFor(k);
    setColor(cr, line);
    cairo_set_line_width(cr, 2.2);
    // The path is kept for the fill that follows.
    cairo_stroke_preserve(cr);
    // With the van pattern the coat colour belongs to the cap and tail, so the shoulders must be
    // white instead.
    Color body = k.white == White::Van ? Color::hex(0xfdfbf6) : k.coat;
    artgen::fillVertical(cr, body.lighter(0.12), body.darker(0.1), h * 0.6, h);
    cairo_new_path(cr);
    // A white style other than None gives the same white chest here; the finer differences between
    // styles are not drawn on the shoulders.
    if (k.white != White::None) {
        cairo_new_path(cr);
        artgen::ellipse(cr, cx, h * 0.98, w * 0.18, h * 0.3);
        setColor(cr, Color::hex(0xfdfbf6));
        cairo_fill(cr);
    }
    // The smaller limit wins, so the head fits both directions. In the 100 by 86 popups the limits
    // are 25 and 24.94, so the height decides.
    double r = std::min(w * 0.25, h * 0.29);
    paintHead(cr, k, {cx, h * 0.535}, r, 0, 0, b.expr, b.mouth, b.blush);
    // Paws resting on the rim are centred 6 above the bottom edge. A lift of 6 moves them from y =
    // 80 to y = 74 in a popup 86 high.
    double py = h - 6 - b.pawLift;
    paintPaw(cr, k, {cx - w * 0.2, py}, w * 0.09, h * 0.075, 0);
    paintPaw(cr, k, {cx + w * 0.2, py}, w * 0.09, h * 0.075, 0);
}

// Common path for the seated TV cat pictures. The pose of frame 1 gets the given expression, blush
// and tilt, then adjust may change it further, then the cat is painted, and extra draws on top.
// Since adjust runs before extra, a prop can be placed from the final paw position. Either
// function may be empty and is then skipped.
Image seated(const Kind& k, Expr e, bool blush, double tilt, const std::function<void(cairo_t*, const Pose&)>& extra,
             const std::function<void(Pose&)>& adjust = nullptr) {
    Canvas c(kFrameW, kFrameH);
    // The build of the kind is already worked into this pose, so coordinates that adjust writes
    // are final and are not shifted again.
    Pose p = framePose(k, 1);
    p.expr = e;
    p.blush = blush;
    p.tilt = tilt;
    p.turn = 0;
    if (adjust) adjust(p);
    paintCat(c.cr(), k, p);
    if (extra) extra(c.cr(), p);
    return c.take();
}

// Phase 0 and 1 select frames 2 and 3, the two walking steps.
Image walking(const Kind& k, int phase) {
    Canvas c(kFrameW, kFrameH);
    paintCat(c.cr(), k, framePose(k, 2 + phase));
    return c.take();
}

// TV cat set 1: holding the remote, the antenna light blinks.
Image tvSeatedRemote(int phase) {
    // The light, the face, the blush and the tilt all change with the phase, so the two pictures
    // alternate as one small animation.
    Kind k = tvCat(phase == 1);
    return seated(
        k, phase ? Expr::Happy : Expr::Open, phase == 1, phase ? 0.08 : -0.04,
        [](cairo_t* cr, const Pose& p) { remote(cr, p.legs[0].paw.x - 1, p.legs[0].paw.y - 4, 1.0, -0.3); },
        [](Pose& p) {
            // The remote is drawn relative to this paw, so it lands at (18, 43). Moving the paw
            // takes the remote with it.
            p.legs[0].paw = {19, 47};
            p.legs[0].raised = true;
            p.raisedOverHead = true;
        });
}

// TV cat set 2: popcorn in front, a paw goes to the mouth and back.
Image tvSeatedPopcorn(int phase) {
    Kind k = tvCat(phase == 1);
    return seated(
        k, phase ? Expr::Eat : Expr::Open, true, phase ? 0.06 : 0,
        [phase](cairo_t* cr, const Pose&) {
            // The bucket does not depend on the pose, so it stands still in both phases. Its rim
            // at 51 plus its height of 11 puts the bottom at 62, the ground line of the frame.
            popcorn(cr, 26, 51, 17, 11);
            // In phase 0 the paw is at the bucket and holds one kernel, drawn next to it at (21,
            // 48). In phase 1 the paw is up at the mouth and the kernel is gone.
            if (phase == 0) {
                cairo_new_path(cr);
                artgen::ellipse(cr, 21, 48, 2.2, 2);
                setColor(cr, Color::hex(0xfff4cc));
                cairo_fill(cr);
            }
        },
        [phase](Pose& p) {
            p.mouthOpen = phase == 1;
            p.legs[0].raised = true;
            // Has to agree with the kernel position above: if the resting paw is moved, the kernel
            // must be moved as well.
            p.legs[0].paw = phase ? Pt{21, 38} : Pt{22, 49};
            p.raisedOverHead = true;
        });
}

// kind picks the mood: 1 is asking, 2 is delighted with a coin, and other values are crying. set
// picks the prop, a small television for 1 and popcorn otherwise. The delighted picture does not
// look at set, so it would come out the same for both.
Image tvPopup(int set, int kind) {
    Kind k = tvCat(kind == 2);
    double w = 100, h = 86;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    Bust b;
    if (kind == 1) {
        b.expr = Expr::Open;
        b.mouth = true;
        b.blush = true;
        b.pawLift = 4;
    } else if (kind == 2) {
        b.expr = Expr::Happy;
        b.mouth = true;
        b.blush = true;
        b.pawLift = 6;
    } else {
        // The paw lift stays 0, so the crying cat leans on the rim with empty paws.
        b.expr = Expr::Cry;
        b.mouth = false;
    }
    // The bust is painted before the props, which makes them appear in front of the chest and
    // between the paws.
    paintBust(cr, k, w, h, b);
    if (kind == 1) {
        // The television covers x = 37 to 63, while the paws are centred at 30 and 70, so it looks
        // held from both sides.
        if (set == 1) miniTv(cr, w / 2, h - 16, 26);
        else popcorn(cr, w / 2, h - 22, 24, 16);
        sparkle(cr, 14, 18, 5, Color::hex(0xffd84a));
        sparkle(cr, 88, 30, 4, Color::hex(0xffd84a));
    } else if (kind == 2) {
        koban(cr, w / 2, h - 18, 12, 15);
        sparkle(cr, 14, 20, 5, Color::hex(0xffd84a));
        sparkle(cr, 86, 16, 6, Color::hex(0xffd84a));
        sparkle(cr, 82, 52, 3.5, Color::hex(0xffffff));
        artgen::TextStyle ts;
        ts.size = 9;
        ts.fill = Color::hex(0xef6f5e);
        ts.outline = Color::hex(0xffffff);
        ts.outlineWidth = 1.6;
        artgen::drawText(cr, "♪", 12, 40, ts);
    } else {
        // Shaky sad marks and a drop.
        if (set == 2) {
            // The bucket stands off centre at x = 70 here, lower than in the asking picture, as
            // though put aside.
            popcorn(cr, w / 2 + 20, h - 12, 16, 10);
        }
        setColor(cr, Color::hex(0x7cc4f4));
        cairo_new_path(cr);
        // A tear: pointed at the top (86, 14), with two mirrored curves that meet at the round
        // bottom (86, 24).
        cairo_move_to(cr, 86, 14);
        cairo_curve_to(cr, 82, 20, 82, 24, 86, 24);
        cairo_curve_to(cr, 90, 24, 90, 20, 86, 14);
        cairo_fill(cr);
        artgen::TextStyle ts;
        ts.size = 10;
        ts.fill = Color::hex(0x5a9fcf);
        ts.outline = Color::hex(0xffffff);
        ts.outlineWidth = 1.8;
        artgen::drawText(cr, "呜呜…", 16, 16, ts);
    }
    return c.take();
}

// ---- the sales cat -----------------------------------------------------

void banner(cairo_t* cr, double x, double top, double bottom) {
    // Pole.
    cairo_new_path(cr);
    // The pole is stroked twice along the same line. The lighter 1.4 stroke over the dark 2.6 one
    // leaves a dark edge of 0.6 on each side.
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x, bottom);
    setColor(cr, Color::hex(0x6b4226));
    cairo_set_line_width(cr, 2.6);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x, top);
    cairo_line_to(cr, x, bottom);
    setColor(cr, Color::hex(0xc98a52));
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_new_path(cr);
    artgen::ellipse(cr, x, top - 1, 2, 2);
    fillStroke(cr, Color::hex(0xf6cf4a), Color::hex(0x9a6a1a), 0.8);
    // Cloth with its words, read top to bottom.
    double cw = 15, ch = 44, cx = x - cw - 1;
    cairo_new_path(cr);
    cairo_move_to(cr, x - 1, top + 2);
    cairo_line_to(cr, cx, top + 2);
    cairo_line_to(cr, cx, top + 2 + ch);
    // This point lies 3 above the two lower corners and cuts the notch of a swallowtail end.
    cairo_line_to(cr, cx + cw * 0.5, top + ch - 1);
    cairo_line_to(cr, x - 1, top + 2 + ch);
    cairo_close_path(cr);
    fillStroke(cr, Color::hex(0xef6f5e), Color::hex(0x9a3a30), 1.0);
    // The inner border ends at top + 42, just above the notch at top + 43, so it stays on the
    // cloth.
    roundRectPath(cr, cx + 1.5, top + 4, cw - 3, ch - 6, 2);
    setColor(cr, Color::hex(0xfff6e4));
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    artgen::TextStyle ts;
    ts.size = 9.5;
    ts.fill = Color::hex(0xffffff);
    ts.outline = Color::hex(0x9a3a30);
    ts.outlineWidth = 1.2;
    const char* chars[] = {"欢", "迎", "光", "临"};
    // The text is set one character per call, since the words run downwards: the rows are at top +
    // 10, 19.6, 29.2 and 38.8. A longer text would need a smaller step or a taller cloth.
    for (int i = 0; i < 4; ++i) artgen::drawText(cr, chars[i], cx + cw / 2, top + 10 + i * 9.6, ts);
}

// Standing in the yard: sits up, beckons with one paw, holds the banner.
Image salesStanding(int phase) {
    Kind k = salesCat();
    // Larger than a normal frame, which leaves room for the banner beside and above the cat.
    const double w = 72, h = 96;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // Puts the bottom of the cat's frame on the bottom of this canvas, so pose coordinates still
    // apply inside the saved state.
    cairo_translate(cr, 2, h - kFrameH);
    // Starts from the beckoning pose, whose front paw is already raised and shows its pads; the
    // lines below change only its position, the face and the head angle.
    Pose p = framePose(k, 8);
    p.expr = phase ? Expr::Happy : Expr::Open;
    p.mouthOpen = true;
    p.turn = -0.05;
    p.tilt = phase ? 0.1 : -0.04;
    // The paw swings between y = 36 and y = 24, and this movement of 12 is the beckoning.
    p.legs[0].paw = phase ? Pt{15, 24} : Pt{15, 36};
    paintCat(cr, k, p);
    cairo_restore(cr);
    // Drawn after the restore, so these are canvas coordinates and not pose coordinates. The pole
    // comes after the cat and before the paw below, which makes the paw close over it.
    banner(cr, 62, 6, h - 4);
    // The other paw holding the pole.
    paintPaw(c.cr(), k, {61, h - 34}, 3.4, 3.2, 0);
    return c.take();
}

Image salesWalking(int phase) { return walking(salesCat(), phase); }

// The sign board placed in front of the sales cat.
Image salesSign() {
    const double w = 70, h = 52;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    // Legs of the stand.
    for (double x : {14.0, 56.0}) {
        // The stand is painted first and reaches up behind the board. The board ends at y = 40, so
        // only the part from 40 to 51 shows.
        roundRectPath(cr, x - 2.5, 30, 5, 21, 2);
        fillStroke(cr, Color::hex(0xc98a52), Color::hex(0x6b4226), 1.2);
    }
    artgen::PanelStyle ps;
    ps.top = Color::hex(0xe0a96e);
    ps.bottom = Color::hex(0xc98a52);
    ps.line = Color::hex(0x6b4226);
    ps.radius = 7;
    ps.lineWidth = 1.8;
    artgen::panel(cr, 2, 2, w - 4, 38, ps);
    roundRectPath(cr, 7, 6.5, w - 14, 29, 5);
    setColor(cr, Color::hex(0xfff6e4));
    cairo_fill_preserve(cr);
    setColor(cr, Color::hex(0xc98a52));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    artgen::TextStyle ts;
    ts.size = 15;
    ts.fill = Color::hex(0xd8463a);
    ts.outline = Color::hex(0xffffff);
    ts.outlineWidth = 1.5;
    ts.letterSpacing = 1;
    ts.maxWidth = 44;
    artgen::drawText(cr, "营业中", w / 2, 18, ts);
    artgen::TextStyle small;
    small.size = 6.5;
    small.bold = true;
    small.fill = Color::hex(0x8e5a32);
    artgen::drawText(cr, "Quillbrook", w / 2, 30, small);
    // Paw prints in the corners.
    for (double x : {12.5, w - 12.5}) {
        Color pc = Color::hex(0xf7a8b8);
        cairo_new_path(cr);
        artgen::ellipse(cr, x, 20, 2.2, 1.9);
        // Filling does not change the source colour, so the three toes below use it without
        // setting it again.
        setColor(cr, pc);
        cairo_fill(cr);
        // Three toes, 2 apart, with the middle one 0.6 higher to form an arc over the pad.
        for (int i = -1; i <= 1; ++i) {
            cairo_new_path(cr);
            artgen::ellipse(cr, x + i * 2, 16.6 - (i == 0 ? 0.6 : 0), 0.9, 1.0);
            cairo_fill(cr);
        }
    }
    return c.take();
}

// Uses the same kind values as tvPopup: 1 asks, 2 is delighted, and other values cry. The crying
// bust changes nothing but the expression and keeps the closed mouth and resting paws of a new
// Bust.
Image salesPopup(int kind) {
    Kind k = salesCat();
    const double w = 100, h = 86;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    Bust b;
    if (kind == 1) {
        b.expr = Expr::Open;
        b.mouth = true;
        b.blush = true;
    } else if (kind == 2) {
        b.expr = Expr::Happy;
        b.mouth = true;
        b.blush = true;
        b.pawLift = 6;
    } else {
        b.expr = Expr::Cry;
    }
    paintBust(cr, k, w, h, b);
    if (kind == 1) {
        // A little placard: "please!".
        cairo_save(cr);
        // The placard is drawn around its own origin and tilted as one piece, handle, board and
        // words together.
        cairo_translate(cr, 84, 30);
        cairo_rotate(cr, 0.18);
        cairo_new_path(cr);
        // The handle starts at y = 8 and the board ends at y = 9. Because the board is painted
        // afterwards, it hides the upper end of the handle.
        cairo_move_to(cr, 0, 8);
        cairo_line_to(cr, 0, 40);
        setColor(cr, Color::hex(0x8e5a32));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        roundRectPath(cr, -14, -10, 28, 19, 4);
        fillStroke(cr, Color::hex(0xfff6e4), Color::hex(0x8e5a32), 1.2);
        artgen::TextStyle ts;
        ts.size = 8;
        ts.fill = Color::hex(0xd8463a);
        ts.maxWidth = 26;
        artgen::drawText(cr, "拜托啦", 0, -0.5, ts);
        cairo_restore(cr);
        sparkle(cr, 12, 22, 4.5, Color::hex(0xffd84a));
    } else if (kind == 2) {
        // The coins are 18 apart and 20 wide, so they overlap by 2, and the second lies in front,
        // 1 lower.
        koban(cr, w / 2 - 9, h - 18, 10, 13);
        koban(cr, w / 2 + 9, h - 17, 10, 13);
        sparkle(cr, 12, 18, 5, Color::hex(0xffd84a));
        sparkle(cr, 88, 22, 6, Color::hex(0xffd84a));
        sparkle(cr, 84, 56, 3.5, Color::hex(0xffffff));
    } else {
        artgen::TextStyle ts;
        ts.size = 10;
        ts.fill = Color::hex(0x5a9fcf);
        ts.outline = Color::hex(0xffffff);
        ts.outlineWidth = 1.8;
        artgen::drawText(cr, "呜呜…", 16, 16, ts);
    }
    return c.take();
}

}  // namespace

// Draws the whole set of visitor pictures, each paired with its file name, and returns them in
// memory; nothing is written to disk here. The numbers at the end of the animated names start at 1
// while the phase arguments start at 0, so _01 or _1 belongs to phase 0.
std::vector<std::pair<std::string, Image>> drawVisitors() {
    std::vector<std::pair<std::string, Image>> v;
    // Serves the pictures in which the antenna light does not blink. The seated animations and the
    // popups build their own cat, because the light depends on their phase or mood.
    Kind tv = tvCat(false);
    v.emplace_back("PRcat_001_01.png", tvSeatedRemote(0));
    v.emplace_back("PRcat_001_02.png", tvSeatedRemote(1));
    v.emplace_back("PRcat_002_01.png", tvSeatedPopcorn(0));
    v.emplace_back("PRcat_002_02.png", tvSeatedPopcorn(1));
    // A null function means no prop, so this is the plain seated cat with its paws down.
    v.emplace_back("PRcat_004.png", seated(tv, Expr::Open, false, 0, nullptr));
    v.emplace_back("PRcat_005_01.png", walking(tv, 0));
    v.emplace_back("PRcat_005_02.png", walking(tv, 1));
    v.emplace_back("PRpopup_01_1.png", tvPopup(1, 1));
    v.emplace_back("PRpopup_01_2.png", tvPopup(1, 2));
    v.emplace_back("PRpopup_01_3.png", tvPopup(1, 3));
    v.emplace_back("PRpopup_02_1.png", tvPopup(2, 1));
    v.emplace_back("PRpopup_02_3.png", tvPopup(2, 3));
    v.emplace_back("eigyou_01_1.png", salesStanding(0));
    v.emplace_back("eigyou_01_2.png", salesStanding(1));
    v.emplace_back("eigyou_02_1.png", salesWalking(0));
    v.emplace_back("eigyou_02_2.png", salesWalking(1));
    v.emplace_back("eigyou_03.png", salesSign());
    v.emplace_back("eigyoupop_1.png", salesPopup(1));
    v.emplace_back("eigyoupop_2.png", salesPopup(2));
    v.emplace_back("eigyoupop_3.png", salesPopup(3));
    (void)kPi;
    return v;
}

} // namespace qbcats
