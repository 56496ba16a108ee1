/*
 * Draws one animation frame of a cat with cairo, as closed vector shapes stacked from back to
 * front. drawCatFrame gets a Pose for the frame number and hands it to paintCat, whose painting
 * order decides what hides what. Tail, legs, body, ears, neck ruff and head each go through
 * part(), which strokes the outline, clips to the shape and runs a callback that paints coat and
 * markings. Body and leg markings are placed in a local Frame laid along the limb, while the head
 * is drawn in units of its own radius. Markings that vary draw their placement from the kind's
 * seed, so they stay put from frame to frame.
 */
#include "CatDraw.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "artgen/Shapes.h"

namespace qbcats {
namespace {

using artgen::setColor;
using Poly = std::vector<Pt>;
using Shape = std::vector<Poly>;

constexpr double kPi = 3.14159265358979323846;
// part() strokes at twice this width because the inner half gets painted over. paintHead divides
// it by the head radius, since the head is drawn in a scaled space.
constexpr double kLine = kOutlineWidth;  // visible outline width in points

Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(Pt a, double s) { return {a.x * s, a.y * s}; }
double len(Pt a) { return std::hypot(a.x, a.y); }
// Vectors shorter than 1e-9 give {1, 0} instead of a division by zero, so a limb whose two ends
// coincide is treated as pointing right.
Pt unit(Pt a) {
    double l = len(a);
    return l > 1e-9 ? Pt{a.x / l, a.y / l} : Pt{1, 0};
}
// t is not clamped; values outside 0..1 extrapolate along the line.
Pt lerp(Pt a, Pt b, double t) { return a + (b - a) * t; }

// Small deterministic generator for patch and spot placement.
struct Rng {
    // The state must stay non-zero: shifts and xors turn zero into zero again, and every later
    // draw would then be zero.
    unsigned s;
    // Seed 0 is replaced by 1, so kinds seeded 0 and 1 share one sequence.
    explicit Rng(unsigned seed) : s(seed ? seed : 1u) {}
    // A xorshift step: each shifted copy is folded back into the state, and the new state is also
    // the result. Every call moves the sequence on, so an extra draw changes all markings that are
    // placed after it.
    unsigned next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Takes one draw and reduces it to 100000 steps, so for a < b the result lies in a up to but
    // not including b. For example, uni(-0.5, -0.1) with a remainder of 50000 gives -0.3.
    double uni(double a, double b) { return a + (b - a) * (next() % 100000) / 100000.0; }
};

// Signed area by the shoelace sum; the sign tells the winding direction. The square (0,0), (1,0),
// (1,1), (0,1) sums to 2 and returns 1, and the same points in reverse return -1. An empty polygon
// returns 0 because the loop, with its modulo by the size, is not entered.
double area(const Poly& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Pt& u = p[i];
        const Pt& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
}

// All polygons wind the same way so that a shape's pieces fill as a union.
Poly oriented(Poly p) {
    // part() fills with the winding rule. Two overlapping pieces that ran in opposite directions
    // would cancel to zero there and leave a hole, so negative polygons are reversed.
    if (area(p) < 0) std::reverse(p.begin(), p.end());
    return p;
}

// An ellipse; `fluff` > 0 gives it pointed tufts (long fur) where `weight`
// (a function of the angle) is positive.
Poly ellipsePoly(Pt c, double rx, double ry, double rot = 0, double fluff = 0, int tufts = 0,
                 const std::function<double(double)>& weight = nullptr, double phase = 0) {
    // Samples the ellipse around the origin, then rotates by rot and moves to c. The angle handed
    // to `weight` is taken before that rotation, so it refers to the ellipse's own axes and not to
    // the page.
    Poly p;
    const int n = 96;
    double cr = std::cos(rot), sr = std::sin(rot);
    for (int i = 0; i < n; ++i) {
        double t = 2 * kPi * i / n;
        double k = 1;
        // Both values are needed; with either at zero the outline stays a plain ellipse.
        if (fluff > 0 && tufts > 0) {
            double w = weight ? weight(t) : 1.0;
            // The absolute sine touches zero `tufts` times per turn, and each zero becomes a tip.
            // With 16 tufts sin(8t) has 16 zeros. Taking the absolute value also lets odd counts
            // such as 9 close without a step where t wraps round.
            double s = std::fabs(std::sin(tufts * t / 2 + phase));
            // (1 - s) squared is 1 at a tip and flattens to 0 between tips, which gives sharp
            // points and smooth hollows. A fluff of 0.09 pushes a tip out by 9 percent of the
            // radius at full weight.
            k += fluff * w * (1 - s) * (1 - s);
        }
        double x = std::cos(t) * rx * k, y = std::sin(t) * ry * k;
        p.push_back({c.x + x * cr - y * sr, c.y + x * sr + y * cr});
    }
    return oriented(std::move(p));
}

// A tapered capsule from a (width wa) to b (width wb).
Poly capsule(Pt a, Pt b, double wa, double wb) {
    Pt d = unit(b - a);
    double ang = std::atan2(d.y, d.x);
    Poly p;
    const int n = 14;
    for (int i = 0; i <= n; ++i) {  // round end at b
        // Runs from a quarter turn before the axis direction to a quarter turn after it, so this
        // cap bulges away from a. The loop for a continues from the same angle, which keeps the
        // outline in one direction without crossing itself.
        double t = ang - kPi / 2 + kPi * i / n;
        p.push_back({b.x + std::cos(t) * wb / 2, b.y + std::sin(t) * wb / 2});
    }
    for (int i = 0; i <= n; ++i) {  // round end at a
        double t = ang + kPi / 2 + kPi * i / n;
        p.push_back({a.x + std::cos(t) * wa / 2, a.y + std::sin(t) * wa / 2});
    }
    return oriented(std::move(p));
}

// Evaluates a cubic from c[0] to c[3] with the Bernstein weights, so c must point to at least four
// points.
Pt bezier(const Pt* c, double t) {
    double u = 1 - t;
    return c[0] * (u * u * u) + c[1] * (3 * u * u * t) + c[2] * (3 * u * t * t) + c[3] * (t * t * t);
}

// A tail band from parameter t0 to t1 along the cubic, width w(t).
Poly tailPoly(const Pt* c, const std::function<double(double)>& w, double t0 = 0, double t1 = 1,
              bool roundTip = true) {
    // Walks the centre line in 41 samples, goes out along one side, optionally round the tip, and
    // comes back along the other side. The t0 end is always a flat cut.
    const int n = 40;
    std::vector<Pt> mid, nor;
    std::vector<double> wid;
    for (int i = 0; i <= n; ++i) {
        double t = t0 + (t1 - t0) * i / n;
        // The direction is the difference between two nearby curve points. The clamps keep both
        // inside 0..1, so at the ends of the curve the difference becomes one-sided instead of
        // running off the tail.
        Pt a = bezier(c, std::max(0.0, t - 0.005)), b = bezier(c, std::min(1.0, t + 0.005));
        Pt d = unit(b - a);
        mid.push_back(bezier(c, t));
        // The direction turned by a quarter turn; both edges are offset along it, one with plus
        // and one with minus.
        nor.push_back({-d.y, d.x});
        wid.push_back(w(t));
    }
    Poly p;
    for (int i = 0; i <= n; ++i) p.push_back(mid[i] + nor[i] * (wid[i] / 2));
    if (roundTip) {
        // Undoes the quarter turn from above to get the direction at the tip back: a normal of
        // {-d.y, d.x} yields {d.x, d.y} again.
        Pt d{nor[n].y, -nor[n].x};
        double ang = std::atan2(d.y, d.x);
        // Steps 0 and 12 are left out because they coincide with the edge points that the side
        // loops add. The cap sweeps from the plus side through the tip direction to the minus
        // side, matching the order of the loops around it.
        for (int i = 1; i < 12; ++i) {
            double t = ang + kPi / 2 - kPi * i / 12;
            p.push_back(mid[n] + Pt{std::cos(t), std::sin(t)} * (wid[n] / 2));
        }
    }
    for (int i = n; i >= 0; --i) p.push_back(mid[i] - nor[i] * (wid[i] / 2));
    return oriented(std::move(p));
}

void appendPoly(cairo_t* cr, const Poly& p) {
    // Polygons are sampled finely enough (about one point per pixel of
    // outline) that straight segments read as smooth curves.
    if (p.empty()) return;
    // Adds a closed subpath to the current path without clearing it, so several pieces can be
    // gathered first. The empty check above protects p[0].
    cairo_move_to(cr, p[0].x, p[0].y);
    for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
    cairo_close_path(cr);
}

// All pieces end up in a single path, which lets part() stroke and clip them as one shape.
void appendShape(cairo_t* cr, const Shape& s) {
    for (const Poly& p : s) appendPoly(cr, p);
}

struct Box {
    // Starts inside out so that the first point replaces all four limits. For a shape without
    // points the box stays inverted.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
};
Box bounds(const Shape& s) {
    Box b;
    for (const Poly& p : s)
        for (const Pt& q : p) {
            b.x0 = std::min(b.x0, q.x);
            b.y0 = std::min(b.y0, q.y);
            b.x1 = std::max(b.x1, q.x);
            b.y1 = std::max(b.y1, q.y);
        }
    return b;
}

// Outline then fill: the thick stroke's inner half is painted over by the
// fill, so only a soft contour outside the shape remains. `inside` paints
// the coat and markings with the shape as clip.
void part(cairo_t* cr, const Shape& s, const Color& line, const std::function<void()>& inside,
          double lw = kLine, double dim = 0, bool shade = true) {
    // The clip set below can only be lifted by the matching restore, which also undoes any colour,
    // width or transform that `inside` leaves changed.
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_new_path(cr);
    appendShape(cr, s);
    setColor(cr, line);
    // A stroke is centred on the path, so half of it falls outside. Doubling lw leaves a visible
    // outline of exactly lw.
    cairo_set_line_width(cr, lw * 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Each piece is stroked in full, including edges that run through a neighbouring piece. Those
    // inner lines vanish only because they lie within the clip and `inside` paints over them.
    cairo_stroke_preserve(cr);
    // Turns the stroked path into the clip and empties it, so `inside` starts with no path.
    cairo_clip(cr);
    // The callback has to start by covering the whole clip with its base colour; otherwise the
    // inner half of the outline stays visible.
    inside();
    if (shade) {
        Box b = bounds(s);
        // The gradient is fitted to the shape's own height, so a small ear and a large body would
        // both run through the full range from light to shadow.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, b.y0, 0, b.y1);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.20);
        cairo_pattern_add_color_stop_rgba(g, 0.38, 1, 1, 1, 0.0);
        // Both middle stops are fully transparent. This second one already carries the brown, so
        // the fade to the bottom does not pass through a whitish tint.
        cairo_pattern_add_color_stop_rgba(g, 0.65, 0.25, 0.12, 0.05, 0.0);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.25, 0.12, 0.05, 0.16);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        // The context keeps its own reference to its source pattern, so this releases only the one
        // held here.
        cairo_pattern_destroy(g);
    }
    // A dark brown wash over the finished coat; paintLeg uses it to push the far legs back.
    if (dim > 0) {
        cairo_set_source_rgba(cr, 0.15, 0.08, 0.05, dim);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    // The path is not part of what save and restore handle, so anything `inside` left behind is
    // dropped here before the caller draws on.
    cairo_new_path(cr);
}

void fillPoly(cairo_t* cr, const Poly& p, const Color& c) {
    cairo_new_path(cr);
    appendPoly(cr, p);
    setColor(cr, c);
    cairo_fill(cr);
}

void fillEllipse(cairo_t* cr, double cx, double cy, double rx, double ry, const Color& c) {
    cairo_new_path(cr);
    artgen::ellipse(cr, cx, cy, rx, ry);
    setColor(cr, c);
    cairo_fill(cr);
}

// ---- colours of a kind -------------------------------------------------

bool darkCoat(const Color& c) { return (c.r * 0.3 + c.g * 0.59 + c.b * 0.11) < 0.45; }

Color innerEar(const Kind& k) {
    Color base = Color::hex(0xf6aab4);
    // On a dark coat the pink is blended towards the fur so it does not glare. Van kinds keep the
    // plain pink even when their coat colour is dark.
    if (darkCoat(k.coat) && k.white != White::Van) return base.mix(k.coat, 0.45);
    return base;
}

const Color kSnow = Color::hex(0xfdfbf6);

// The colour of a body part when the kind has points or is a van.
Color bodyBase(const Kind& k) { return k.white == White::Van ? kSnow : k.coat; }

// ---- coat painters -----------------------------------------------------

// A frame along a part: origin, direction of the long axis, half length and
// half height. Pattern coordinates (u, v) run -1..1: u from the front end
// to the rear end, v from the back (top) to the belly.
struct Frame {
    Pt o;
    double ang = 0;
    // bodyFrame fills these as half extents around the middle. legCoat uses them differently: the
    // origin is the top of the leg, L the full length and H the leg width.
    double L = 10, H = 10;
    // Moves and turns the axes but does not scale them, so callers multiply u by L and v by H.
    // Round spots and even line widths survive that way. Call it between cairo_save and
    // cairo_restore.
    void enter(cairo_t* cr) const {
        cairo_translate(cr, o.x, o.y);
        cairo_rotate(cr, ang);
    }
};

void blob(cairo_t* cr, const Frame& f, double u, double v, double ru, double rv, const Color& c,
          double rot = 0, unsigned seed = 7, double wobble = 0.18) {
    // u and v are pattern coordinates that get multiplied by L and H here, but ru and rv are plain
    // lengths, so callers scale those themselves. The function enters the frame on its own and
    // must be called from outside it, or the transform would apply twice.
    Rng r(seed);
    Poly p;
    const int n = 40;
    // Random phases turn the bulges round the edge, so blobs of equal size but different seeds do
    // not look alike.
    double ph1 = r.uni(0, 6.28), ph2 = r.uni(0, 6.28);
    for (int i = 0; i < n; ++i) {
        double t = 2 * kPi * i / n;
        // Whole numbers of waves, 3 and 5, make the edge meet itself after a full turn. With the
        // default wobble of 0.18 the factor stays within 1 plus or minus 0.288.
        double k = 1 + wobble * std::sin(3 * t + ph1) + wobble * 0.6 * std::sin(5 * t + ph2);
        double x = std::cos(t) * ru * k, y = std::sin(t) * rv * k;
        double cx = std::cos(rot), sx = std::sin(rot);
        // rot turns the blob about its own centre; the centre itself does not move with it.
        p.push_back({u * f.L + x * cx - y * sx, v * f.H + x * sx + y * cx});
    }
    cairo_save(cr);
    f.enter(cr);
    fillPoly(cr, p, c);
    cairo_restore(cr);
}

// Paints in layers, each over the last: base, shading, patches, stripes, spots, white areas and
// finally the heart. Moving a layer changes what hides what; white, for instance, has to come
// after stripes to cut them off.
void bodyCoat(cairo_t* cr, const Kind& k, const Frame& f) {
    cairo_save(cr);
    setColor(cr, bodyBase(k));
    cairo_paint(cr);
    cairo_restore(cr);
    // Used up by the patches alone. Spots have a generator of their own, so changing the patch
    // code does not move them.
    Rng rng(k.seed);
    // Shaded coats: lighter underside.
    if (k.smoke) {
        cairo_save(cr);
        f.enter(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, -f.H, 0, f.H);
        // Across the height, offset 0.25 is v = -0.5 and offset 0.85 is v = 0.7. The back keeps
        // the coat colour, and k.marks takes over at 90 percent opacity towards the belly.
        cairo_pattern_add_color_stop_rgba(g, 0.25, k.marks.r, k.marks.g, k.marks.b, 0);
        cairo_pattern_add_color_stop_rgba(g, 0.85, k.marks.r, k.marks.g, k.marks.b, 0.9);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
    if (k.points) {  // darker towards the rear, like a pointed coat
        cairo_save(cr);
        f.enter(cr);
        cairo_pattern_t* g = cairo_pattern_create_linear(-f.L, 0, f.L, 0);
        // Along the length, offset 0.3 is u = -0.4, so the front keeps its colour and the tint
        // rises to only 22 percent at the rear.
        cairo_pattern_add_color_stop_rgba(g, 0.3, k.marks.r, k.marks.g, k.marks.b, 0);
        cairo_pattern_add_color_stop_rgba(g, 1, k.marks.r, k.marks.g, k.marks.b, 0.22);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
    // A lighter underside.
    if (!k.smoke && k.white != White::Van) {
        // Smoke kinds are left out because their gradient already colours the belly, and Van kinds
        // because their base is already near white.
        cairo_save(cr);
        f.enter(cr);
        // A dark coat gets a much smaller lift, since a strong one would read as a separate
        // marking.
        Color u = bodyBase(k).lighter(darkCoat(k.coat) ? 0.12 : 0.3);
        cairo_pattern_t* g = cairo_pattern_create_linear(0, -f.H, 0, f.H);
        // The light starts just below the middle, at v = 0.1, and reaches its full 60 percent at v
        // = 0.9.
        cairo_pattern_add_color_stop_rgba(g, 0.55, u.r, u.g, u.b, 0);
        cairo_pattern_add_color_stop_rgba(g, 0.95, u.r, u.g, u.b, 0.6);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        cairo_restore(cr);
    }
    // Patches.
    if (k.patches == Patches::Calico) {
        // Three fixed zones, upper front, upper rear and a small one in the middle, are only
        // nudged by the random draws. Every calico therefore keeps the same general layout.
        blob(cr, f, rng.uni(-0.5, -0.1), rng.uni(-0.9, -0.6), f.L * 0.42, f.H * 0.55, k.patchA, 0.2, rng.next());
        blob(cr, f, rng.uni(0.35, 0.7), rng.uni(-0.7, -0.3), f.L * 0.36, f.H * 0.6, k.patchB, -0.3, rng.next());
        blob(cr, f, rng.uni(0.0, 0.3), rng.uni(-0.2, 0.2), f.L * 0.16, f.H * 0.2, k.patchA, 0, rng.next());
    } else if (k.patches == Patches::Tortie) {
        for (int i = 0; i < 8; ++i) {
            // Eight patches step along the whole body, from u = -0.85 to 0.9 before the jitter,
            // and overlap into a mottled coat.
            double u = -0.85 + i * 0.25 + rng.uni(-0.08, 0.08), v = rng.uni(-0.9, 0.5);
            // i = 2 and i = 5 take patchB, so the second colour shows up in two patches out of
            // eight.
            const Color& c = (i % 3 == 2) ? k.patchB : k.patchA;
            blob(cr, f, u, v, f.L * rng.uni(0.18, 0.28), f.H * rng.uni(0.25, 0.4), c, rng.uni(0, 3), rng.next(), 0.2);
        }
    }
    // Stripes and spots.
    cairo_save(cr);
    // Stripes and spots both draw inside this one transform, and k.marks is the colour that the
    // stripe shapes rely on.
    f.enter(cr);
    setColor(cr, k.marks);
    if (k.stripes == Stripes::Tabby || k.stripes == Stripes::Tiger) {
        int n = k.stripes == Stripes::Tiger ? 7 : 5;
        double w = k.stripes == Stripes::Tiger ? 0.12 : 0.085;
        for (int i = 0; i < n; ++i) {
            // Spreads the stripes evenly from u = -0.55 to 0.75, clear of the chest. With five
            // stripes the step is 0.325.
            double u = -0.55 + 1.3 * i / (n - 1);
            // The sine makes neighbouring stripes reach down unevenly. For a tabby the first ends
            // at v = 0.25 and the second near v = 0.35.
            double depth = (k.stripes == Stripes::Tiger ? 0.55 : 0.25) + 0.12 * std::sin(i * 2.1);
            double x0 = u * f.L, x1 = (u + 0.08) * f.L;
            cairo_new_path(cr);
            // Each stripe is a wedge, wide above the back and pointed at the lower end. It starts
            // at v = -1.2, outside the body, so the clip cuts its top flush with the outline.
            cairo_move_to(cr, x0 - w * f.L, -f.H * 1.2);
            cairo_curve_to(cr, x0 - w * f.L * 0.6, -f.H * 0.5, x1 - w * f.L * 0.3, depth * f.H * 0.5, x1,
                           depth * f.H);
            cairo_curve_to(cr, x1 + w * f.L * 0.3, depth * f.H * 0.5, x0 + w * f.L * 0.6, -f.H * 0.5,
                           x0 + w * f.L, -f.H * 1.2);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        // Spine line.
        cairo_new_path(cr);
        // Centred almost on the upper edge, so the clip takes off much of its outer half and a
        // thin line along the back remains.
        cairo_set_line_width(cr, f.H * 0.16);
        cairo_move_to(cr, -f.L * 0.8, -f.H * 0.98);
        cairo_line_to(cr, f.L * 0.9, -f.H * 0.98);
        cairo_stroke(cr);
    } else if (k.stripes == Stripes::Marbled) {
        // The marbled pattern is a ring with a filled centre on the flank, a curve sweeping in
        // from the shoulder and a line along the back. All strokes share this width.
        cairo_set_line_width(cr, f.H * 0.17);
        cairo_new_path(cr);
        artgen::ellipse(cr, f.L * 0.25, -f.H * 0.2, f.L * 0.32, f.H * 0.42);
        cairo_stroke(cr);
        cairo_new_path(cr);
        artgen::ellipse(cr, f.L * 0.25, -f.H * 0.2, f.L * 0.1, f.H * 0.14);
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, -f.L * 0.7, -f.H * 0.9);
        cairo_curve_to(cr, -f.L * 0.5, -f.H * 0.2, -f.L * 0.2, f.H * 0.5, f.L * 0.4, f.H * 0.5);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, -f.L * 1.0, -f.H * 0.95);
        cairo_line_to(cr, f.L * 1.0, -f.H * 0.95);
        cairo_stroke(cr);
    } else if (k.stripes == Stripes::Ticked) {
        // Ticked coats get no separate stripes on the body, just a veil of k.marks that fades out
        // from the back to v = -0.1.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, -f.H, 0, f.H);
        cairo_pattern_add_color_stop_rgba(g, 0, k.marks.r, k.marks.g, k.marks.b, 0.55);
        cairo_pattern_add_color_stop_rgba(g, 0.45, k.marks.r, k.marks.g, k.marks.b, 0.0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }
    if (k.spots != Spots::None) {
        // A separate sequence derived from the same seed. Spots do not depend on the stripe
        // setting and can lie on top of stripes.
        Rng sr(k.seed ^ 0x5151u);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 6; ++col) {
                // A grid of three rows by six columns. The middle row is shifted by 0.17, half a
                // column, so the spots do not line up. Its last spot lands near u = 1.07, and the
                // clip trims whatever leaves the body.
                double u = -0.8 + col * 0.34 + (row % 2) * 0.17 + sr.uni(-0.05, 0.05);
                double v = -0.75 + row * 0.5 + sr.uni(-0.08, 0.08);
                // The size comes from the body height alone, so spots keep their proportions on
                // long and short bodies.
                double r = f.H * (k.spots == Spots::Rosettes ? 0.17 : 0.13) * sr.uni(0.8, 1.15);
                if (k.spots == Spots::Rosettes) {
                    setColor(cr, k.marks);
                    cairo_new_path(cr);
                    artgen::ellipse(cr, u * f.L, v * f.H, r * 1.25, r);
                    cairo_fill(cr);
                    // A rosette is a dark spot with a smaller one in a tone nearer the coat on
                    // top, which leaves a dark ring.
                    setColor(cr, k.coat.darker(0.12).mix(k.marks, 0.25));
                    cairo_new_path(cr);
                    // The 0.3 is in drawing units and not a fraction of the frame. It sets the
                    // centre slightly off so that the ring is uneven.
                    artgen::ellipse(cr, u * f.L + 0.3, v * f.H, r * 0.65, r * 0.5);
                    cairo_fill(cr);
                } else {
                    setColor(cr, k.marks);
                    cairo_new_path(cr);
                    artgen::ellipse(cr, u * f.L, v * f.H, r * 1.1, r * 0.9);
                    cairo_fill(cr);
                }
            }
    }
    // Has to leave the frame here, because the blob() calls below enter it again themselves.
    cairo_restore(cr);
    // White areas.
    const Color w = kSnow;
    // These blobs have fixed seeds and little wobble, so the edges of the white areas have the
    // same form for every kind; only the body size changes them.
    switch (k.white) {
    case White::Bicolor:
        // Centred below the belly line at v = 1.05, so only the upper part of the blob falls
        // within the body.
        blob(cr, f, -0.2, 1.05, f.L * 0.95, f.H * 0.55, w, 0, 3, 0.06);
        blob(cr, f, -1.0, 0.35, f.L * 0.4, f.H * 0.75, w, 0, 4, 0.05);
        break;
    case White::Tuxedo:
        blob(cr, f, -0.95, 0.35, f.L * 0.42, f.H * 0.75, w, 0, 5, 0.05);
        blob(cr, f, -0.2, 1.05, f.L * 0.7, f.H * 0.4, w, 0, 6, 0.05);
        break;
    case White::Locket:
        blob(cr, f, -0.9, 0.25, f.L * 0.24, f.H * 0.35, w, 0, 8, 0.05);
        break;
    case White::Blaze:
    case White::Socks:
    case White::Mitted:
        blob(cr, f, -0.95, 0.45, f.L * 0.35, f.H * 0.6, w, 0, 9, 0.05);
        break;
    // Nothing to add for Van, since bodyBase already painted the whole body in this colour.
    case White::Van:
    case White::None:
        break;
    }
    // Body marks.
    if (k.mark == Mark::Heart) {
        cairo_save(cr);
        f.enter(cr);
        setColor(cr, k.markColor);
        double s = f.H * 0.62;
        if (k.mark == Mark::Heart) {
            cairo_new_path(cr);
            artgen::heart(cr, f.L * 0.25, -f.H * 0.15, s);
            cairo_fill(cr);
        } else {
            for (int i = 0; i < 4; ++i) {
                double a = i * kPi / 2 + kPi / 4;
                cairo_new_path(cr);
                artgen::heart(cr, f.L * 0.25 + std::cos(a) * s * 0.25, -f.H * 0.15 + std::sin(a) * s * 0.25, s * 0.5);
                cairo_fill(cr);
            }
        }
        cairo_restore(cr);
    }
}

// Leg coat: t runs 0 at the top to 1 at the paw.
void legCoat(cairo_t* cr, const Kind& k, const Leg& g, int index) {
    Frame f;
    f.o = g.top;
    // Points from hip to paw, so local x runs down the leg and the markings follow when the leg
    // swings.
    Pt d = g.paw - g.top;
    f.ang = std::atan2(d.y, d.x);
    f.L = len(d);
    f.H = g.width;
    Color base = bodyBase(k);
    cairo_save(cr);
    setColor(cr, base);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_save(cr);
    f.enter(cr);
    // Fills a stretch of the leg given in fractions of its length. On a leg 20 long, band(0.3,
    // 0.39) covers 6 to 7.8 from the top.
    auto band = [&](double t0, double t1, const Color& c) {
        cairo_new_path(cr);
        // Four leg widths across, far more than needed, so the clip and not the rectangle forms
        // the sides.
        cairo_rectangle(cr, t0 * f.L, -f.H * 2, (t1 - t0) * f.L, f.H * 4);
        setColor(cr, c);
        cairo_fill(cr);
    };
    // Only the leg at index 3 gets the calico patch, so the order of the legs in the pose decides
    // which one is coloured. Starting at -0.2 also covers the round upper end.
    if (k.patches == Patches::Calico && index == 3) band(-0.2, 0.45, k.patchB);
    if (k.patches == Patches::Tortie && index % 2 == 1) band(-0.2, 0.5, k.patchA);
    if (k.stripes == Stripes::Tabby || k.stripes == Stripes::Tiger || k.stripes == Stripes::Marbled) {
        double w = k.stripes == Stripes::Tiger ? 0.13 : 0.09;
        for (double t : {0.3, 0.55, 0.78}) band(t, t + w, k.marks);
    }
    if (k.spots != Spots::None) {
        setColor(cr, k.marks);
        for (double t : {0.25, 0.6}) {
            cairo_new_path(cr);
            // Odd and even legs shift their spots to opposite sides of the centre line, so
            // neighbouring legs differ.
            artgen::ellipse(cr, t * f.L, (index % 2 ? 0.1 : -0.12) * f.H, f.H * 0.16, f.H * 0.14);
            cairo_fill(cr);
        }
    }
    if (k.points) {
        cairo_pattern_t* gr = cairo_pattern_create_linear(0, 0, f.L, 0);
        cairo_pattern_add_color_stop_rgba(gr, 0.05, k.marks.r, k.marks.g, k.marks.b, 0);
        // From 55 percent of the length down to the paw the colour is solid.
        cairo_pattern_add_color_stop_rgba(gr, 0.55, k.marks.r, k.marks.g, k.marks.b, 1);
        cairo_set_source(cr, gr);
        cairo_paint(cr);
        cairo_pattern_destroy(gr);
    }
    // Covers the leg from end to end, on top of stripes, spots or points painted before it. Only
    // the white areas below can still show over it.
    if (k.smoke) band(-0.5, 1.5, k.coat.mix(k.marks, 0.35));
    switch (k.white) {
    case White::Bicolor:
        // A front leg turns white from above its top, a rear leg from 35 percent down. The end at
        // 1.6 lies past the paw, so the oval that paintLeg adds is covered as well.
        band(g.front ? -0.5 : 0.35, 1.6, kSnow);
        break;
    case White::Tuxedo:
    case White::Socks:
    case White::Blaze:
        // White reaches higher on the front legs, from half the length, than on the rear ones,
        // from 62 percent.
        band(g.front ? 0.5 : 0.62, 1.6, kSnow);
        break;
    case White::Mitted:
        band(0.78, 1.6, kSnow);
        break;
    default:
        break;
    }
    cairo_restore(cr);
}

// Returns the width as a function of t, from 0 at the root to 1 at the tip. w is captured by
// value, so the function stays valid after this call returns.
std::function<double(double)> tailWidth(const Kind& k, double w) {
    // Starts at 1.1 w, swells to 1.85 w a little before the middle, at t near 0.45, and is back at
    // 1.1 w from t near 0.91. The min holds the sine at its zero from there, so the width does not
    // dip below that at the tip.
    if (k.tail == Tail::Plume) return [w](double t) { return w * (1.1 + 0.75 * std::sin(kPi * std::min(1.0, t * 1.1))); };
    if (k.fur == Fur::Hairless) return [w](double t) { return w * (1.0 - 0.55 * t); };
    return [w](double t) { return w * (1.05 - 0.2 * t); };
}

void paintTail(cairo_t* cr, const Kind& k, const Pose& p) {
    if (k.tail == Tail::None) return;
    Color line = outlineFor(k);
    if (k.tail == Tail::Bob) {
        // A bob uses only one point near the root of the curve and puts a tufted ball there. It
        // returns early, so rings and tips do not apply to it.
        Pt c = bezier(p.tail, 0.12);
        Shape s{ellipsePoly(c, p.tailW * 1.35, p.tailW * 1.25, 0, 0.25, 9)};
        part(cr, s, line, [&] {
            setColor(cr, k.patches == Patches::Calico ? k.patchA : bodyBase(k));
            cairo_paint(cr);
        });
        return;
    }
    auto w = tailWidth(k, p.tailW);
    Shape s{tailPoly(p.tail, w)};
    if (k.tail == Tail::Plume) {
        // Tufty edge for a plume tail.
        Poly q = s[0];
        Pt c{0, 0};
        for (const Pt& a : q) c = c + a;
        // The mean of all outline points serves as the centre from which the tufts are pushed out.
        c = c * (1.0 / q.size());
        for (size_t i = 0; i < q.size(); ++i) {
            // Moves points outwards by 0 to 7 percent. The sine passes zero about every 5.7
            // points, so a tuft appears roughly every sixth point.
            double f = 1 + 0.07 * (1 - std::fabs(std::sin(i * 0.55)));
            q[i] = c + (q[i] - c) * f;
        }
        s[0] = oriented(q);
    }
    part(cr, s, line, [&] {
        // bodyBase would give white for a Van, whose tail keeps the coat colour. Points and then
        // calico override this in turn, so the last match wins.
        Color base = k.white == White::Van ? k.coat : bodyBase(k);
        if (k.points) base = k.marks;
        if (k.patches == Patches::Calico) base = k.patchB;
        setColor(cr, base);
        cairo_paint(cr);
        if (k.smoke) {
            setColor(cr, k.coat.mix(k.marks, 0.2));
            cairo_paint(cr);
        }
        // Ringed, tabby, tiger and marbled tails always get rings. A ticked coat gets them only in
        // combination with points.
        bool rings = k.tail == Tail::Ringed || k.stripes == Stripes::Tabby || k.stripes == Stripes::Tiger ||
                     k.stripes == Stripes::Marbled || (k.points && k.stripes != Stripes::None);
        if (rings) {
            // k.tail == Ringed takes a darker coat tone and leaves k.marks unused. Points have the
            // last word, because there the tail is already k.marks and rings in that colour would
            // not show.
            Color rc = k.tail == Tail::Ringed ? k.coat.darker(0.25) : k.marks;
            if (k.points) rc = k.marks.darker(0.3);
            // Wider than the tail on purpose, so that bands also reach into the tufts of a plume;
            // the clip trims them to the outline.
            auto wide = [&](double t) { return w(t) * 1.6; };
            // Gives four rings, at t = 0.28, 0.45, 0.62 and 0.79. The next step would be 0.96,
            // where the separate tip takes over.
            for (double t = 0.28; t < 0.95; t += 0.17) {
                Poly band = tailPoly(p.tail, wide, t, t + 0.07, false);
                fillPoly(cr, band, rc);
            }
            Poly tip = tailPoly(p.tail, wide, 0.93, 1.0, true);
            fillPoly(cr, tip, rc);
        } else if (k.patches == Patches::Tortie) {
            auto wide = [&](double t) { return w(t) * 1.6; };
            fillPoly(cr, tailPoly(p.tail, wide, 0.3, 0.55, false), k.patchA);
            fillPoly(cr, tailPoly(p.tail, wide, 0.8, 1.0, true), k.patchA);
        } else if (k.white == White::Tuxedo || k.white == White::Blaze) {
            auto wide = [&](double t) { return w(t) * 1.6; };
            fillPoly(cr, tailPoly(p.tail, wide, 0.88, 1.0, true), kSnow);
        }
    });
}

void paintLeg(cairo_t* cr, const Kind& k, const Leg& g, int index) {
    Color line = outlineFor(k);
    // Slightly wider at the body than at the paw, which gives the leg its taper.
    double wt = g.width * 1.1, wb = g.width * 0.92;
    Shape s{capsule(g.top, g.paw, wt, wb)};
    Pt d = unit(g.paw - g.top);
    if (!g.raised) {
        // A paw resting on the ground: a flat oval pointing forward (left).
        double dir = g.front ? -1 : -0.6;
        // The paw is a second piece of the same shape, so leg and paw share one outline. Front
        // paws reach further left than rear ones, 0.9 against 0.54.
        s.push_back(ellipsePoly({g.paw.x + dir * 0.9, g.paw.y + 0.3}, wb * 0.68, wb * 0.42));
    } else {
        // A raised paw is a round end that sits a little beyond the leg in the leg's own
        // direction.
        s.push_back(ellipsePoly(g.paw + d * 0.4, wb * 0.6, wb * 0.6));
    }
    // Far legs get a 13 percent dark wash, which separates them from the near pair.
    part(cr, s, line, [&] { legCoat(cr, k, g, index); }, kLine, g.nearSide ? 0 : 0.13);
    if (g.raised && g.pads) {
        // The same centre and radius as the round paw above; change them together or the pads
        // slide off the paw.
        Pt c = g.paw + d * 0.4;
        double r = wb * 0.6;
        Color pad = Color::hex(0xf49aaa);
        // The muted pad is only for dark coats without points or white. Elsewhere the paw may end
        // up in a different colour from the coat, and the pink stays.
        if (darkCoat(k.coat) && !k.points && k.white == White::None) pad = Color::hex(0xb77a86);
        fillEllipse(cr, c.x, c.y + r * 0.18, r * 0.42, r * 0.34, pad);
        // Three toe pads fan out around the leg direction, 0.75 radians apart, so they turn with
        // the leg.
        for (int j = -1; j <= 1; ++j) {
            double a = std::atan2(d.y, d.x) + j * 0.75;
            fillEllipse(cr, c.x + std::cos(a) * r * 0.62, c.y + r * 0.18 + std::sin(a) * r * 0.55 - r * 0.05,
                        r * 0.17, r * 0.17, pad);
        }
    }
    // Toe lines.
    if (!g.raised) {
        cairo_save(cr);
        setColor(cr, line.withAlpha(0.7));
        cairo_set_line_width(cr, 0.5);
        double dir = g.front ? -1 : -0.6;
        for (double o : {-0.9, 0.5}) {
            // Repeats the forward shift of the paw oval. For a front paw the lines fall 2.98 and
            // 1.3 units left of the paw point.
            double x = g.paw.x + dir * 0.9 + o * 1.2 - 1.0;
            cairo_new_path(cr);
            cairo_move_to(cr, x, g.paw.y + 1.6);
            cairo_line_to(cr, x, g.paw.y + 0.5);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
}

// Derives the coat's frame from the pose. The axis runs from chest to haunch, so u = -1 is the
// chest end whichever way the body leans.
Frame bodyFrame(const Pose& p) {
    Frame f;
    Pt d = p.haunch - p.chest;
    f.o = lerp(p.chest, p.haunch, 0.5);
    f.ang = std::atan2(d.y, d.x);
    // Half the distance plus the average end radius. With centres 20 apart and radii 8 and 10 this
    // gives 10 + 9 = 19.
    f.L = len(d) / 2 + (p.chestRx + p.haunchRx) / 2;
    f.H = std::max(p.chestRy, p.haunchRy);
    return f;
}

void paintBody(cairo_t* cr, const Kind& k, const Pose& p) {
    double fluff = k.fur == Fur::Long ? 0.09 : 0.0;
    // Positive only where the sine is, which is the lower half with y pointing down. Long fur
    // therefore hangs from the belly and the back stays smooth.
    auto lower = [](double t) { return std::max(0.0, std::sin(t)); };
    Frame f = bodyFrame(p);
    double rot = f.ang;
    // Both ellipses are turned to the body axis. The haunch has a phase of 0.7, so its tufts do
    // not repeat those of the chest.
    Shape s{ellipsePoly(p.chest, p.chestRx, p.chestRy, rot, fluff, 16, lower),
            ellipsePoly(p.haunch, p.haunchRx, p.haunchRy, rot, fluff, 16, lower, 0.7)};
    // Fill the waist between the two ellipses.
    Pt d = unit(p.haunch - p.chest);
    Pt n{-d.y, d.x};
    // At 95 percent the corners of the joining piece stay just inside the ellipses and do not
    // stick out of the outline.
    double hc = p.chestRy * 0.95, hh = p.haunchRy * 0.95;
    // oriented() matters here: this piece overlaps both ellipses and would cut holes into them if
    // it ran the other way.
    s.push_back(oriented({p.chest - n * hc, p.haunch - n * hh, p.haunch + n * hh, p.chest + n * hc}));
    part(cr, s, outlineFor(k), [&] { bodyCoat(cr, k, f); });
    if (p.thigh) {
        cairo_save(cr);
        cairo_translate(cr, p.haunch.x + 1.5, p.haunch.y + 0.5);
        // Scaling makes the unit arc below elliptical. The restore comes before the stroke, and
        // since the path outlives it, the line keeps an even width.
        cairo_scale(cr, p.haunchRx * 0.72, p.haunchRy * 0.82);
        cairo_new_path(cr);
        // With y pointing down, pi is the left side and 1.5 pi the top. The arc goes from the left
        // over the top and ends a little to the right.
        cairo_arc(cr, 0, 0, 1, kPi * 1.02, kPi * 1.62);
        cairo_restore(cr);
        setColor(cr, outlineFor(k).withAlpha(0.8));
        cairo_set_line_width(cr, kLine * 0.9);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// ---- the head ----------------------------------------------------------

Poly headPoly(const Kind& k) {
    // Coordinates are in head radii around the origin; paintHead supplies the scale. A flat face
    // is a little narrower and taller.
    double rx = k.flatFace ? 1.1 : 1.13, ry = k.flatFace ? 0.98 : 0.9;
    Poly p;
    const int n = 96;
    for (int i = 0; i < n; ++i) {
        double t = 2 * kPi * i / n;
        double c = std::cos(t), s = std::sin(t);
        double x = c * rx, y = s * ry;
        if (s > 0) x *= 1 + 0.07 * s;  // fuller cheeks
        // Flattens the crown slightly; a negative sine is the upper half.
        if (s < 0) y *= 0.96;
        if (k.fur == Fur::Long && s > -0.2) {
            // Switches the tufts off around the middle of the chin, so fur sticks out only at the
            // cheeks.
            double w = std::fabs(c) > 0.35 ? 1 : 0;
            // Touches zero 14 times per turn, and each zero that passes the conditions becomes a
            // tuft of up to 9 percent.
            double q = std::fabs(std::sin(7 * t));
            double f = 1 + 0.09 * w * (1 - q) * (1 - q);
            x *= f;
            y *= 1 + 0.03 * w * (1 - q);
        }
        p.push_back({x, y});
    }
    return oriented(std::move(p));
}

struct EarShape {
    // In the ears that earFor returns, base0 is the left corner as seen and base1 the right one,
    // for both sides of the head.
    Pt base0, tip, base1;
};

EarShape earFor(const Kind& k, int side, double turn) {
    // side -1 = left ear (as seen), +1 = right ear.
    double sh = turn * 0.12;
    // The table below describes the left ear in head radii. The turn moves ears by only 0.12,
    // while the face moves by 0.25, and this difference makes the head seem to rotate.
    EarShape e;
    switch (k.ears) {
    case Ears::Big:
        e = {{-1.02, -0.3}, {-0.92, -1.46}, {-0.18, -0.8}};
        break;
    case Ears::Folded:
        e = {{-0.88, -0.6}, {-0.62, -0.98}, {-0.28, -0.86}};
        break;
    case Ears::Tufted:
        e = {{-0.98, -0.42}, {-0.8, -1.38}, {-0.24, -0.84}};
        break;
    case Ears::Curled:
        e = {{-0.98, -0.42}, {-1.12, -1.2}, {-0.26, -0.84}};
        break;
    default:
        e = {{-0.98, -0.42}, {-0.8, -1.32}, {-0.26, -0.84}};
        break;
    }
    if (side > 0) {
        for (Pt* q : {&e.base0, &e.tip, &e.base1}) q->x = -q->x;
        // Mirroring also swaps left and right. After this, base0 is the left corner again: the
        // default corners -0.98 and -0.26 become 0.26 and 0.98.
        std::swap(e.base0, e.base1);
    }
    for (Pt* q : {&e.base0, &e.tip, &e.base1}) q->x += sh;
    // The far ear (on the side the face turns away from) is a touch smaller.
    if ((turn < 0 && side > 0) || (turn > 0 && side < 0)) {
        Pt mid = lerp(e.base0, e.base1, 0.5);
        // Pulls the tip towards the middle of the base, while the base itself stays in place. At a
        // turn of 0.5 the ear keeps 94 percent of its height.
        e.tip = mid + (e.tip - mid) * (1 - std::fabs(turn) * 0.12);
    }
    return e;
}

Poly earPoly(const EarShape& e, double round) {
    // A triangle with rounded corners, sampled as quadratic arcs.
    Poly p;
    Pt v[3] = {e.base0, e.tip, e.base1};
    for (int i = 0; i < 3; ++i) {
        Pt a = v[(i + 2) % 3], b = v[i], c = v[(i + 1) % 3];
        // Index 1 is the tip and gets the full radius, the corners at the head 60 percent of it.
        // Neighbouring corners together use 1.6 times `round` of their edge, so an edge must be
        // longer than that.
        double r = i == 1 ? round : round * 0.6;
        Pt p0 = b + unit(a - b) * r, p1 = b + unit(c - b) * r;
        for (int j = 0; j <= 6; ++j) {
            double t = j / 6.0;
            // The corner itself is the control point, so the curve leaves and joins the two edges
            // along their direction without a kink.
            Pt q = p0 * ((1 - t) * (1 - t)) + b * (2 * (1 - t) * t) + p1 * (t * t);
            p.push_back(q);
        }
    }
    return oriented(std::move(p));
}


// paintHead calls this twice, before the head with `after` false and after it with `after` true.
// Colours are chosen by a chain in which later lines win, so smoke has priority over points and
// patches.
void paintEars(cairo_t* cr, const Kind& k, double turn, double unitLw, bool after) {
    bool folded = k.ears == Ears::Folded;
    // Folded ears lie on top of the head and wait for the second call; all others are painted in
    // the first, so the head covers their base.
    if (folded != after) return;
    Color line = outlineFor(k);
    for (int side : {-1, 1}) {
        EarShape e = earFor(k, side, turn);
        Shape s{earPoly(e, 0.16)};
        Color base = bodyBase(k);
        if (k.white == White::Van) base = k.coat;
        if (k.points) base = k.marks;
        if (k.patches == Patches::Calico) base = side < 0 ? k.patchA : k.patchB;
        if (k.patches == Patches::Tortie) base = side < 0 ? k.patchA : k.coat;
        if (k.smoke) base = k.coat;
        part(cr, s, line, [&] {
            setColor(cr, base);
            cairo_paint(cr);
            if (!folded) {
                Pt mid = lerp(e.base0, e.base1, 0.5);
                // The inner ear is the same triangle drawn in towards the middle of its base.
                // Folded ears show only their back and go without it.
                EarShape in{lerp(e.base0, mid, 0.28) + Pt{0, -0.02}, lerp(e.tip, mid, 0.3),
                            lerp(e.base1, mid, 0.28) + Pt{0, -0.02}};
                fillPoly(cr, earPoly(in, 0.1), innerEar(k));
            }
        }, unitLw, 0, false);
        if (k.ears == Ears::Curled) {
            // The tip curls back: a small rolled edge.
            cairo_save(cr);
            Pt mid = lerp(e.base0, e.base1, 0.5);
            Pt a = lerp(e.tip, mid, 0.3);
            cairo_new_path(cr);
            cairo_move_to(cr, a.x, a.y);
            cairo_curve_to(cr, e.tip.x - side * 0.05, e.tip.y + 0.28, e.tip.x + side * 0.12, e.tip.y + 0.02,
                           e.tip.x, e.tip.y);
            setColor(cr, line);
            cairo_set_line_width(cr, unitLw * 1.1);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        if (k.ears == Ears::Tufted) {
            cairo_save(cr);
            setColor(cr, line);
            cairo_set_line_width(cr, unitLw * 1.3);
            for (int j = -1; j <= 1; ++j) {
                cairo_new_path(cr);
                cairo_move_to(cr, e.tip.x, e.tip.y + 0.08);
                // Three hairs fan out from the tip. The middle one is the longest, ending 0.2
                // above the tip, the outer two 0.15.
                cairo_line_to(cr, e.tip.x + j * 0.07 + side * 0.03, e.tip.y - 0.2 + std::fabs(j) * 0.05);
                cairo_stroke(cr);
            }
            cairo_restore(cr);
        }
        if (k.fur == Fur::Long && !folded) {
            // Fur tufts inside the ear.
            cairo_save(cr);
            setColor(cr, kSnow.withAlpha(0.85));
            cairo_set_line_width(cr, unitLw * 0.8);
            Pt mid = lerp(e.base0, e.base1, 0.5);
            for (int j = 0; j < 3; ++j) {
                // The hairs start at 30, 50 and 70 percent of the base, and each goes 45 percent
                // of the way to the tip.
                Pt a = lerp(lerp(e.base0, e.base1, 0.3 + 0.2 * j), mid, 0.1);
                cairo_new_path(cr);
                cairo_move_to(cr, a.x, a.y);
                Pt b = lerp(a, e.tip, 0.45);
                cairo_line_to(cr, b.x, b.y);
                cairo_stroke(cr);
            }
            cairo_restore(cr);
        }
    }
}

// Called by paintHead inside the head's clip, so shapes may run past the edge. As on the body,
// later layers cover earlier ones: patches, points, stripes, spots, white areas, then the forehead
// mark.
void headCoat(cairo_t* cr, const Kind& k, double turn) {
    // The sideways shift of the face for a turned head; a turn of -0.5 moves the markings 0.125
    // radii to the left.
    double sh = turn * 0.25;
    Color base = bodyBase(k);
    setColor(cr, base);
    cairo_paint(cr);
    // A different sequence from the one bodyCoat uses, so head and body patches do not share their
    // shapes.
    Rng rng(k.seed ^ 0x77u);
    Frame unitF;
    // With both extents at 1, blob() takes its positions and radii directly in head radii.
    unitF.L = 1;
    unitF.H = 1;
    if (k.smoke) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, -0.2, 0, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 0, k.marks.r, k.marks.g, k.marks.b, 0);
        cairo_pattern_add_color_stop_rgba(g, 1, k.marks.r, k.marks.g, k.marks.b, 0.85);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }
    if (k.white == White::Van) {
        // Two caps of coat colour around the ears. The white wedge painted further down for Van
        // separates them at the forehead.
        blob(cr, unitF, -0.62 + sh, -0.62, 0.55, 0.42, k.coat, 0.3, 11, 0.08);
        blob(cr, unitF, 0.62 + sh, -0.62, 0.55, 0.42, k.coat, -0.3, 12, 0.08);
    }
    if (k.patches == Patches::Calico) {
        blob(cr, unitF, -0.7 + sh, -0.55, 0.55, 0.5, k.patchA, 0.4, rng.next(), 0.12);
        blob(cr, unitF, 0.75 + sh, -0.6, 0.4, 0.38, k.patchB, -0.3, rng.next(), 0.12);
    } else if (k.patches == Patches::Tortie) {
        blob(cr, unitF, -0.55 + sh, -0.3, 0.5, 0.7, k.patchA, 0.2, rng.next(), 0.15);
        blob(cr, unitF, 0.6 + sh, 0.4, 0.22, 0.2, k.patchB, 0, rng.next(), 0.2);
        blob(cr, unitF, 0.45 + sh, -0.7, 0.2, 0.18, k.patchA, 0, rng.next(), 0.2);
    }
    if (k.points) {
        // The mask is centred on the lower face and turns transparent at the rim, so forehead and
        // cheeks blend back into the coat.
        cairo_pattern_t* g = cairo_pattern_create_radial(sh, 0.3, 0.1, sh, 0.25, 0.85);
        cairo_pattern_add_color_stop_rgba(g, 0, k.marks.r, k.marks.g, k.marks.b, 1);
        cairo_pattern_add_color_stop_rgba(g, 0.55, k.marks.r, k.marks.g, k.marks.b, 0.85);
        cairo_pattern_add_color_stop_rgba(g, 1, k.marks.r, k.marks.g, k.marks.b, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }
    // Tabby forehead M and cheek lines.
    if (k.stripes == Stripes::Tabby || k.stripes == Stripes::Tiger || k.stripes == Stripes::Marbled ||
        k.stripes == Stripes::Ticked) {
        Color mc = k.marks;
        if (k.stripes == Stripes::Ticked) mc = mc.withAlpha(0.6);
        double w = k.stripes == Stripes::Tiger ? 0.11 : 0.075;
        setColor(cr, mc);
        // Three wedges pointing down from the crown, the middle one longer and the outer two
        // leaning slightly outwards.
        for (int i = -1; i <= 1; ++i) {
            double x = sh + i * 0.2;
            double len = i == 0 ? 0.42 : 0.32;
            cairo_new_path(cr);
            cairo_move_to(cr, x - w, -0.95);
            cairo_line_to(cr, x + w, -0.95);
            cairo_line_to(cr, x + i * 0.03, -0.95 + len);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, w * 1.1);
        for (int side : {-1, 1}) {
            for (int j = 0; j < 2; ++j) {
                double y = 0.05 + j * 0.18;
                cairo_new_path(cr);
                // Starts at 1.2, outside the head, so the clip lets the line run right up to the
                // edge of the cheek.
                cairo_move_to(cr, side * 1.2 + sh * 0.3, y);
                cairo_curve_to(cr, side * 1.0, y - 0.02, side * 0.85, y + 0.04, side * 0.75 + sh * 0.5, y + 0.1);
                cairo_stroke(cr);
            }
        }
    }
    if (k.spots != Spots::None) {
        setColor(cr, k.marks);
        for (int i = 0; i < 5; ++i) {
            // The row bends like an arch: the middle spot is at y = -0.72 and the outermost ones
            // are at -0.56.
            double x = sh + (i - 2) * 0.18, y = -0.72 + std::fabs(i - 2) * 0.08;
            cairo_new_path(cr);
            artgen::ellipse(cr, x, y, 0.055, 0.07);
            cairo_fill(cr);
        }
        for (int side : {-1, 1}) {
            cairo_new_path(cr);
            artgen::ellipse(cr, side * 0.95 + sh * 0.3, 0.1, 0.07, 0.06);
            cairo_fill(cr);
        }
    }
    // White face areas.
    switch (k.white) {
    case White::Tuxedo:
    case White::Blaze:
    case White::Bicolor: {
        cairo_new_path(cr);
        // Only the upper end differs between the three: a blaze climbs almost to the crown, while
        // the other two stop between the eyes. The lower part covers muzzle and chin in each case.
        double top = k.white == White::Blaze ? -0.85 : (k.white == White::Tuxedo ? -0.2 : -0.05);
        cairo_move_to(cr, sh - 0.05, top);
        cairo_curve_to(cr, sh + 0.1, top, sh + 0.12, 0.05, sh + 0.3, 0.12);
        cairo_curve_to(cr, sh + 0.9, 0.25, sh + 0.7, 1.2, sh, 1.2);
        cairo_curve_to(cr, sh - 0.7, 1.2, sh - 0.9, 0.25, sh - 0.3, 0.12);
        cairo_curve_to(cr, sh - 0.12, 0.05, sh - 0.15, top, sh - 0.05, top);
        cairo_close_path(cr);
        setColor(cr, kSnow);
        cairo_fill(cr);
        break;
    }
    case White::Van: {
        cairo_new_path(cr);
        cairo_move_to(cr, sh, -1.0);
        cairo_curve_to(cr, sh + 0.2, -0.6, sh + 0.25, -0.3, sh + 0.3, 0.1);
        cairo_line_to(cr, sh - 0.3, 0.1);
        cairo_curve_to(cr, sh - 0.25, -0.3, sh - 0.2, -0.6, sh, -1.0);
        cairo_close_path(cr);
        setColor(cr, kSnow);
        cairo_fill(cr);
        break;
    }
    case White::Locket:
    case White::Socks:
    case White::Mitted:
        // A lighter muzzle.
        fillEllipse(cr, sh, 0.5, 0.42, 0.3, kSnow);
        break;
    default:
        break;
    }
    bool whiteMuzzle = k.white == White::Tuxedo || k.white == White::Blaze || k.white == White::Bicolor ||
                       k.white == White::Locket || k.white == White::Socks || k.white == White::Mitted;
    // Kinds that already have a white muzzle or a dark mask are left out. Van still passes, but
    // there the base colour is already near white.
    if (!whiteMuzzle && !k.points) {
        // A soft pale muzzle.
        cairo_pattern_t* g = cairo_pattern_create_radial(sh * 1.2, 0.46, 0.05, sh * 1.2, 0.46, 0.5);
        Color m = bodyBase(k).lighter(darkCoat(k.coat) ? 0.15 : 0.45);
        cairo_pattern_add_color_stop_rgba(g, 0, m.r, m.g, m.b, 0.8);
        cairo_pattern_add_color_stop_rgba(g, 1, m.r, m.g, m.b, 0);
        cairo_set_source(cr, g);
        cairo_new_path(cr);
        artgen::ellipse(cr, sh * 1.2, 0.46, 0.55, 0.4);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    if (k.fur == Fur::Hairless) {
        setColor(cr, outlineFor(k).withAlpha(0.35));
        cairo_set_line_width(cr, 0.045);
        for (int i = 0; i < 3; ++i) {
            cairo_new_path(cr);
            double y = -0.72 + i * 0.12;
            cairo_move_to(cr, sh - 0.28, y);
            cairo_curve_to(cr, sh - 0.1, y - 0.06, sh + 0.1, y - 0.06, sh + 0.28, y);
            cairo_stroke(cr);
        }
    }
    // Forehead marks.
    Color mk = k.markColor;
    // Marks that belong elsewhere, the heart and the moustache, fall through to the default.
    switch (k.mark) {
    case Mark::Star:
        cairo_new_path(cr);
        artgen::star(cr, sh, -0.55, 0.24, 0.1, 5);
        setColor(cr, mk);
        cairo_fill(cr);
        break;
    case Mark::Clover:
        // A four-leaf clover on the forehead.
        setColor(cr, mk);
        // Four hearts at quarter turns around one centre. Each turn is wrapped in its own save and
        // restore, so the rotations do not add up.
        for (int i = 0; i < 4; ++i) {
            double ang = i * kPi / 2;
            cairo_save(cr);
            cairo_translate(cr, sh, -0.55);
            cairo_rotate(cr, ang + kPi / 4);
            cairo_new_path(cr);
            artgen::heart(cr, 0, -0.13, 0.27);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_set_line_width(cr, 0.04);
        cairo_new_path(cr);
        cairo_move_to(cr, sh, -0.55);
        cairo_curve_to(cr, sh + 0.04, -0.45, sh + 0.1, -0.4, sh + 0.14, -0.36);
        cairo_stroke(cr);
        break;
    case Mark::Moon:
        cairo_new_path(cr);
        cairo_arc(cr, sh, -0.55, 0.22, 0, 2 * kPi);
        // Without a new subpath cairo would draw a line from the end of the first circle to the
        // start of the second.
        cairo_new_sub_path(cr);
        cairo_arc_negative(cr, sh + 0.1, -0.6, 0.18, 2 * kPi, 0);
        setColor(cr, mk);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr);
        // Returns to the rule that part() set, so fills that follow in the same clip behave as
        // before.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        break;
    default:
        break;
    }
}

// Draws one eye at (x, y) with half sizes rx and ry. Closed and squeezed eyes are single strokes
// that return early; every other expression falls through to the open eye.
void paintEye(cairo_t* cr, const Kind& k, double x, double y, double rx, double ry, const Color& iris,
              Expr e, double lw, bool far) {
    Color ink = Color::hex(0x3a2418);
    if (darkCoat(k.coat) && !k.points) ink = Color::hex(0x1c1210);
    switch (e) {
    case Expr::Happy:
    case Expr::Eat:
    // Closes whichever eye gets this value. headFeatures passes Open for the right eye, so a wink
    // shuts only the left one.
    case Expr::Wink: {
        // ^ shaped closed eyes.
        cairo_new_path(cr);
        cairo_move_to(cr, x - rx * 1.05, y + ry * 0.35);
        cairo_curve_to(cr, x - rx * 0.5, y - ry * 0.6, x + rx * 0.5, y - ry * 0.6, x + rx * 1.05, y + ry * 0.35);
        setColor(cr, ink);
        cairo_set_line_width(cr, lw * 1.7);
        cairo_stroke(cr);
        return;
    }
    case Expr::Sleep:
    case Expr::Cry: {
        // Closed eyelids curving down, with lashes.
        cairo_new_path(cr);
        cairo_move_to(cr, x - rx * 1.05, y);
        cairo_curve_to(cr, x - rx * 0.5, y + ry * 0.65, x + rx * 0.5, y + ry * 0.65, x + rx * 1.05, y);
        setColor(cr, ink);
        cairo_set_line_width(cr, lw * 1.7);
        cairo_stroke(cr);
        if (e == Expr::Cry) {
            Color tear = Color::hex(0x7cc4f4);
            cairo_new_path(cr);
            cairo_move_to(cr, x - rx * 0.2, y + ry * 0.5);
            cairo_curve_to(cr, x - rx * 0.6, y + ry * 1.6, x - rx * 0.1, y + ry * 2.6, x - rx * 0.4, y + ry * 3.4);
            cairo_line_to(cr, x + rx * 0.4, y + ry * 3.4);
            cairo_curve_to(cr, x + rx * 0.2, y + ry * 2.4, x + rx * 0.6, y + ry * 1.5, x + rx * 0.2, y + ry * 0.5);
            cairo_close_path(cr);
            setColor(cr, tear.withAlpha(0.92));
            cairo_fill(cr);
        }
        return;
    }
    case Expr::Yawn: {
        // > < squeezed eyes.
        double s = x < 0 ? 1 : -1;
        cairo_new_path(cr);
        cairo_move_to(cr, x - s * rx, y - ry * 0.6);
        cairo_line_to(cr, x + s * rx * 0.8, y);
        cairo_line_to(cr, x - s * rx, y + ry * 0.6);
        setColor(cr, ink);
        cairo_set_line_width(cr, lw * 1.7);
        cairo_stroke(cr);
        return;
    }
    default:
        break;
    }
    // Open eye: dark rim, iris with a top shadow, big pupil, two highlights.
    cairo_new_path(cr);
    artgen::ellipse(cr, x, y, rx, ry);
    setColor(cr, ink);
    cairo_fill(cr);
    cairo_new_path(cr);
    // Smaller than the ink ellipse beneath it, so a dark rim is left around the iris. The slight
    // drop makes the rim thicker at the top.
    artgen::ellipse(cr, x, y + ry * 0.04, rx * 0.84, ry * 0.86);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y - ry, 0, y + ry);
    Color top = iris.darker(0.3), bot = iris.lighter(0.25);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 0.55, iris.r, iris.g, iris.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bot.r, bot.g, bot.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Pupil width as a share of the eye: widest when hunting, narrowest when meek.
    double pr = e == Expr::Hunt ? 0.66 : (e == Expr::Meek ? 0.3 : 0.46);
    double px = x + (far ? 0.1 : -0.1) * rx;
    fillEllipse(cr, px, y + ry * 0.06, rx * pr, ry * (e == Expr::Meek ? 0.42 : 0.7), ink);
    // The highlights are attached to the pupil's centre and drawn after it, so they move along
    // with it.
    fillEllipse(cr, px + rx * 0.28, y - ry * 0.38, rx * 0.3, ry * 0.24, Color::hex(0xffffff));
    fillEllipse(cr, px - rx * 0.3, y + ry * 0.38, rx * 0.14, ry * 0.11, Color::hex(0xffffff, 0.9));
    // Upper lid line.
    cairo_new_path(cr);
    cairo_arc(cr, x, y, rx * 1.02, kPi * 1.12, kPi * 1.88);
    setColor(cr, ink);
    cairo_set_line_width(cr, lw * 1.2);
    cairo_stroke(cr);
}

// Draws eyes, brows, nose, mouth, blush and whiskers over the finished head, without a clip. lw is
// the outline width in head units.
void headFeatures(cairo_t* cr, const Kind& k, double turn, Expr e, bool mouthOpen, bool blush, double lw) {
    double sh = turn * 0.25;
    Color line = outlineFor(k);
    Color ink = Color::hex(0x3a2418);
    double ey = k.flatFace ? 0.02 : 0.06;
    double erx = k.flatFace ? 0.22 : 0.2, ery = k.flatFace ? 0.24 : 0.25;
    double ex = 0.43;
    // Eyes: the far one (turned away from) slightly narrower.
    for (int side : {-1, 1}) {
        bool far = (turn < 0 && side > 0) || (turn > 0 && side < 0);
        // The far eye follows the turn less than the near one, so the eyes draw together. At a
        // turn of -0.5 they sit at -0.58 and about 0.34 instead of -0.43 and 0.43.
        double x = side * ex + sh * (far ? 0.75 : 1.2);
        // At a turn of 0.5 in either direction the far eye keeps 89 percent of its width.
        double rx = erx * (far ? 1 - std::fabs(turn) * 0.22 : 1);
        const Color& iris = side < 0 ? k.eyeL : k.eyeR;
        Expr ee = e;
        if (e == Expr::Wink && side > 0) ee = Expr::Open;
        paintEye(cr, k, x, ey, rx, ery, iris, ee, lw, far);
    }
    if (e == Expr::Meek || e == Expr::Cry) {
        // Worried brows.
        setColor(cr, line);
        cairo_set_line_width(cr, lw * 1.2);
        for (int side : {-1, 1}) {
            double x = side * ex + sh;
            cairo_new_path(cr);
            // The inner end is higher than the outer one, and that slope is what makes the brows
            // look worried.
            cairo_move_to(cr, x - side * 0.14, -0.33);
            cairo_line_to(cr, x + side * 0.12, -0.25);
            cairo_stroke(cr);
        }
    }
    // Muzzle: two soft lighter pads for light coats.
    double ny = k.flatFace ? 0.3 : 0.34;
    // The nose shifts more than the eyes because it stands out furthest from the face. Mouth,
    // moustache and whiskers are placed from this value and follow.
    double nx = sh * 1.25;
    // Nose.
    Color nose = darkCoat(k.coat) && !k.points ? Color::hex(0x8c5a5a) : Color::hex(0xef8f9c);
    // On a points mask the nose has to be darker than k.marks to stand out at all.
    if (k.points) nose = k.marks.darker(0.25);
    cairo_new_path(cr);
    cairo_move_to(cr, nx - 0.1, ny - 0.04);
    cairo_curve_to(cr, nx - 0.1, ny - 0.1, nx + 0.1, ny - 0.1, nx + 0.1, ny - 0.04);
    cairo_curve_to(cr, nx + 0.08, ny + 0.02, nx + 0.03, ny + 0.06, nx, ny + 0.07);
    cairo_curve_to(cr, nx - 0.03, ny + 0.06, nx - 0.08, ny + 0.02, nx - 0.1, ny - 0.04);
    cairo_close_path(cr);
    setColor(cr, nose);
    cairo_fill_preserve(cr);
    setColor(cr, ink.withAlpha(0.6));
    cairo_set_line_width(cr, lw * 0.6);
    cairo_stroke(cr);
    // Mouth.
    setColor(cr, ink);
    cairo_set_line_width(cr, lw * 0.95);
    // The lower end of the nose, where the mouth begins; a change to ny carries the whole mouth
    // with it.
    double my = ny + 0.07;
    // An open mouth takes precedence over the sad one below, and a yawn opens it even when
    // mouthOpen is false.
    if (mouthOpen || e == Expr::Yawn) {
        double h = e == Expr::Yawn ? 0.3 : 0.17, w = e == Expr::Yawn ? 0.17 : 0.12;
        cairo_new_path(cr);
        cairo_move_to(cr, nx - w, my + 0.04);
        cairo_curve_to(cr, nx - w, my + h * 1.3, nx + w, my + h * 1.3, nx + w, my + 0.04);
        cairo_curve_to(cr, nx + w * 0.4, my + 0.08, nx - w * 0.4, my + 0.08, nx - w, my + 0.04);
        cairo_close_path(cr);
        setColor(cr, Color::hex(0x9a3e44));
        cairo_fill_preserve(cr);
        setColor(cr, ink);
        cairo_stroke(cr);
        fillEllipse(cr, nx, my + h * 0.85, w * 0.55, h * 0.25, Color::hex(0xf28c98));
    } else if (e == Expr::Cry || e == Expr::Meek) {
        cairo_new_path(cr);
        cairo_move_to(cr, nx - 0.13, my + 0.12);
        cairo_curve_to(cr, nx - 0.06, my + 0.04, nx + 0.06, my + 0.04, nx + 0.13, my + 0.12);
        cairo_stroke(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, nx, my - 0.01);
        cairo_line_to(cr, nx, my + 0.05);
        cairo_stroke(cr);
    } else {
        // A soft 'w'.
        cairo_new_path(cr);
        cairo_move_to(cr, nx, my - 0.01);
        cairo_line_to(cr, nx, my + 0.04);
        cairo_curve_to(cr, nx - 0.01, my + 0.12, nx - 0.14, my + 0.13, nx - 0.17, my + 0.05);
        // Goes back to the middle, so the second half of the 'w' starts where the first one did.
        cairo_move_to(cr, nx, my + 0.04);
        cairo_curve_to(cr, nx + 0.01, my + 0.12, nx + 0.14, my + 0.13, nx + 0.17, my + 0.05);
        cairo_stroke(cr);
    }
    if (k.mark == Mark::Moustache) {
        setColor(cr, k.markColor);
        for (int side : {-1, 1}) {
            cairo_new_path(cr);
            cairo_move_to(cr, nx, my + 0.02);
            cairo_curve_to(cr, nx + side * 0.12, my - 0.06, nx + side * 0.3, my - 0.02, nx + side * 0.38, my + 0.1);
            cairo_curve_to(cr, nx + side * 0.28, my + 0.08, nx + side * 0.14, my + 0.1, nx, my + 0.08);
            cairo_close_path(cr);
            cairo_fill(cr);
        }
    }
    // Happy and eating cats blush whether or not the flag is set.
    if (blush || e == Expr::Happy || e == Expr::Eat) {
        for (int side : {-1, 1}) {
            double x = side * 0.64 + sh * 1.1;
            fillEllipse(cr, x, 0.36, 0.15, 0.085, Color::hex(0xff8fa0, 0.5));
        }
    }
    // Whiskers.
    if (k.fur != Fur::Hairless) {
        // Dark coats get light whiskers, since the outline colour would disappear against them.
        // Points are excluded because their outline is used instead.
        Color wc = darkCoat(k.coat) && !k.points ? Color::hex(0xe8e2da, 0.9) : line.withAlpha(0.75);
        setColor(cr, wc);
        cairo_set_line_width(cr, lw * 0.55);
        for (int side : {-1, 1}) {
            double x0 = side * 0.5 + nx;
            for (int j = 0; j < 3; ++j) {
                double y0 = my - 0.02 + j * 0.07;
                // Fans the whiskers: the three slopes are -0.16, 0.04 and 0.24, so the top one
                // rises and the bottom one falls.
                double ang = (j - 0.8) * 0.2;
                cairo_new_path(cr);
                cairo_move_to(cr, x0, y0);
                // Ends about 1.36 radii from the nose line, beyond the cheeks, which works because
                // nothing is clipped here.
                cairo_curve_to(cr, x0 + side * 0.35, y0 + ang * 0.5 - 0.03, x0 + side * 0.6, y0 + ang, x0 + side * 0.86,
                               y0 + ang * 1.6 + 0.03);
                cairo_stroke(cr);
            }
        }
    }
}

// Runs before ears and head, so both cover the inner parts of whatever is drawn here.
void paintWearBehindHead(cairo_t* cr, const Kind& k, double lw) {
    if (k.wear == Wear::Flower || k.wear == Wear::NewYear) {
        // A flower tucked behind the right ear (a red plum blossom at new year).
        Color c = k.wear == Wear::NewYear ? Color::hex(0xf05a5a) : k.wearColor;
        for (int i = 0; i < 5; ++i) {
            double a = i * 2 * kPi / 5;
            cairo_new_path(cr);
            artgen::ellipse(cr, 0.98 + std::cos(a) * 0.16, -0.6 + std::sin(a) * 0.16, 0.14, 0.14);
            setColor(cr, c);
            cairo_fill_preserve(cr);
            setColor(cr, c.darker(0.3));
            cairo_set_line_width(cr, lw * 0.6);
            cairo_stroke(cr);
        }
        fillEllipse(cr, 0.98, -0.6, 0.08, 0.08, Color::hex(0xffd94a));
    }
    if (k.wear == Wear::Antenna) {
        Color rod = Color::hex(0x8d867d);
        setColor(cr, rod);
        cairo_set_line_width(cr, lw * 1.4);
        for (int side : {-1, 1}) {
            cairo_new_path(cr);
            cairo_move_to(cr, side * 0.25, -0.8);
            // The rods end at 0.55, -1.55, and paintWearOverHead puts the balls at 0.56, -1.58.
            // The two places have to be changed together.
            cairo_line_to(cr, side * 0.55, -1.55);
            cairo_stroke(cr);
        }
    }
}

// Draws two mirrored loops and a knot in a unit space, then places them by x, y, rot and the size
// s, which must not be zero.
void bow(cairo_t* cr, double x, double y, double s, const Color& c, double lw, double rot) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rot);
    cairo_scale(cr, s, s);
    Color line = c.darker(0.4);
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, side * 0.5, -0.55, side * 1.05, -0.45, side * 1.0, 0);
        cairo_curve_to(cr, side * 1.05, 0.45, side * 0.5, 0.55, 0, 0);
        cairo_close_path(cr);
        setColor(cr, c);
        cairo_fill_preserve(cr);
        setColor(cr, line);
        // Dividing by s cancels the scaling above, so a small bow has the same outline weight as a
        // large one.
        cairo_set_line_width(cr, lw / s * 1.1);
        cairo_stroke(cr);
    }
    // The knot comes last and hides the point where the loops meet. It uses the line width that
    // the loops left set.
    cairo_new_path(cr);
    artgen::ellipse(cr, 0, 0, 0.28, 0.3);
    setColor(cr, c.lighter(0.15));
    cairo_fill_preserve(cr);
    setColor(cr, line);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A band that follows the chin, in head radii. The lower edge is the upper one moved down by
// `thick`, so the band keeps nearly the same height throughout.
void collarBand(cairo_t* cr, const Color& c, double lw, double thick) {
    cairo_new_path(cr);
    cairo_move_to(cr, -0.72, 0.66);
    cairo_curve_to(cr, -0.4, 0.98, 0.4, 0.98, 0.72, 0.66);
    cairo_line_to(cr, 0.68, 0.66 + thick);
    cairo_curve_to(cr, 0.4, 0.98 + thick, -0.4, 0.98 + thick, -0.68, 0.66 + thick);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill_preserve(cr);
    setColor(cr, c.darker(0.4));
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
}

void bell(cairo_t* cr, double x, double y, double r, double lw) {
    Color gold = Color::hex(0xf6c842);
    cairo_new_path(cr);
    artgen::ellipse(cr, x, y, r, r);
    // The inner circle is moved up and left, which puts the shine there and makes the disc look
    // round.
    cairo_pattern_t* g = cairo_pattern_create_radial(x - r * 0.3, y - r * 0.3, r * 0.1, x, y, r);
    cairo_pattern_add_color_stop_rgb(g, 0, 1, 0.96, 0.7);
    cairo_pattern_add_color_stop_rgb(g, 1, gold.r, gold.g, gold.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    setColor(cr, Color::hex(0x9a6a1a));
    cairo_set_line_width(cr, lw);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, x - r * 0.6, y + r * 0.1);
    cairo_line_to(cr, x + r * 0.6, y + r * 0.1);
    cairo_stroke(cr);
    fillEllipse(cr, x, y + r * 0.45, r * 0.16, r * 0.16, Color::hex(0x6a4a1a));
}

// Draws neckwear, and the head bow, over the finished face. Bands stay where they are when the
// head turns, while pendants and knots move by sh.
void paintWearFront(cairo_t* cr, const Kind& k, double turn, double lw) {
    double sh = turn * 0.25;
    switch (k.wear) {
    case Wear::Collar:
        collarBand(cr, k.wearColor, lw, 0.13);
        fillEllipse(cr, sh, 1.02, 0.11, 0.11, Color::hex(0xfff3c0));
        break;
    case Wear::Bell:
        collarBand(cr, k.wearColor, lw, 0.12);
        bell(cr, sh, 1.04, 0.16, lw);
        break;
    case Wear::Bow:
        // The bow sits near the right ear, so it takes only a small part of the face's shift.
        bow(cr, 0.62 + sh * 0.3, -0.78, 0.26, k.wearColor, lw, 0.35);
        break;
    case Wear::Ribbon:
        collarBand(cr, k.wearColor, lw, 0.1);
        bow(cr, sh, 0.98, 0.24, k.wearColor, lw, 0);
        break;
    case Wear::HeartCharm: {
        collarBand(cr, k.wearColor.lighter(0.3), lw, 0.11);
        cairo_new_path(cr);
        artgen::heart(cr, sh, 1.13, 0.36);
        setColor(cr, k.wearColor);
        cairo_fill_preserve(cr);
        setColor(cr, k.wearColor.darker(0.4));
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
        fillEllipse(cr, sh - 0.06, 1.06, 0.04, 0.03, Color::hex(0xffffff, 0.8));
        break;
    }
    case Wear::NewYear: {
        // Red cord with a gold edge, a big festive knot and a bell under it.
        Color gold = Color::hex(0xf6cf4a);
        collarBand(cr, k.wearColor, lw, 0.15);
        cairo_new_path(cr);
        cairo_move_to(cr, -0.7, 0.73);
        cairo_curve_to(cr, -0.4, 1.04, 0.4, 1.04, 0.7, 0.73);
        setColor(cr, gold);
        cairo_set_line_width(cr, lw * 0.9);
        cairo_stroke(cr);
        // Gold tassel ends, the bell, then the knot over them.
        setColor(cr, gold.darker(0.1));
        cairo_set_line_width(cr, lw * 1.3);
        for (int side : {-1, 1}) {
            cairo_new_path(cr);
            cairo_move_to(cr, sh + side * 0.1, 1.06);
            cairo_line_to(cr, sh + side * 0.42, 1.3);
            cairo_stroke(cr);
        }
        bell(cr, sh, 1.3, 0.15, lw);
        // The knot is painted after the tassels and the bell, so it covers their upper ends.
        bow(cr, sh, 1.02, 0.34, k.wearColor, lw, 0);
        fillEllipse(cr, sh, 1.02, 0.1, 0.1, gold);
        break;
    }
    case Wear::WinterSet: {
        // Scarf round the neck (earmuffs are drawn over the head).
        Color c = k.wearColor;
        cairo_new_path(cr);
        cairo_move_to(cr, -0.85, 0.6);
        cairo_curve_to(cr, -0.45, 1.0, 0.45, 1.0, 0.85, 0.6);
        cairo_line_to(cr, 0.82, 0.86);
        cairo_curve_to(cr, 0.45, 1.22, -0.45, 1.22, -0.82, 0.86);
        cairo_close_path(cr);
        setColor(cr, c);
        cairo_fill_preserve(cr);
        setColor(cr, c.darker(0.4));
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
        // Knitted stripes.
        setColor(cr, Color::hex(0xffffff, 0.85));
        cairo_set_line_width(cr, lw * 0.9);
        cairo_new_path(cr);
        cairo_move_to(cr, -0.8, 0.74);
        cairo_curve_to(cr, -0.45, 1.12, 0.45, 1.12, 0.8, 0.74);
        cairo_stroke(cr);
        // Hanging end.
        cairo_new_path(cr);
        // Drawn after the scarf, so the hanging end lies over it and hides the place where it is
        // attached.
        cairo_move_to(cr, 0.15 + sh, 1.0);
        cairo_line_to(cr, 0.5 + sh, 1.05);
        cairo_line_to(cr, 0.45 + sh, 1.55);
        cairo_line_to(cr, 0.12 + sh, 1.5);
        cairo_close_path(cr);
        setColor(cr, c);
        cairo_fill_preserve(cr);
        setColor(cr, c.darker(0.4));
        cairo_stroke(cr);
        setColor(cr, Color::hex(0xffffff, 0.85));
        cairo_new_path(cr);
        cairo_move_to(cr, 0.14 + sh, 1.3);
        cairo_line_to(cr, 0.47 + sh, 1.33);
        cairo_stroke(cr);
        break;
    }
    case Wear::Sales: {
        // White shirt collar and a blue necktie.
        Color tie = k.wearColor;
        for (int side : {-1, 1}) {
            // The collar comes before the tie, whose upper end then covers the point where the two
            // sides meet.
            cairo_new_path(cr);
            cairo_move_to(cr, sh, 0.86);
            cairo_line_to(cr, sh + side * 0.42, 0.72);
            cairo_line_to(cr, sh + side * 0.3, 1.06);
            cairo_close_path(cr);
            setColor(cr, kSnow);
            cairo_fill_preserve(cr);
            setColor(cr, Color::hex(0x8d867d));
            cairo_set_line_width(cr, lw * 0.8);
            cairo_stroke(cr);
        }
        cairo_new_path(cr);
        cairo_move_to(cr, sh - 0.1, 0.86);
        cairo_line_to(cr, sh + 0.1, 0.86);
        cairo_line_to(cr, sh + 0.07, 0.98);
        cairo_line_to(cr, sh + 0.16, 1.5);
        cairo_line_to(cr, sh, 1.64);
        cairo_line_to(cr, sh - 0.16, 1.5);
        cairo_line_to(cr, sh - 0.07, 0.98);
        cairo_close_path(cr);
        setColor(cr, tie);
        cairo_fill_preserve(cr);
        setColor(cr, tie.darker(0.45));
        cairo_set_line_width(cr, lw * 0.9);
        cairo_stroke(cr);
        setColor(cr, Color::hex(0xffffff, 0.6));
        cairo_set_line_width(cr, lw * 0.7);
        cairo_new_path(cr);
        cairo_move_to(cr, sh - 0.1, 1.2);
        cairo_line_to(cr, sh + 0.12, 1.12);
        cairo_stroke(cr);
        break;
    }
    default:
        break;
    }
}

void paintWearOverHead(cairo_t* cr, const Kind& k, double turn, double lw) {
    // The same factor earFor uses, so earmuffs and cap move with the ears and not with the face.
    double sh = turn * 0.12;
    if (k.wear == Wear::WinterSet) {
        Color band = Color::hex(0xd8d2dc), muff = Color::hex(0xf7a8c4);
        cairo_new_path(cr);
        cairo_move_to(cr, -0.95 + sh, -0.3);
        cairo_curve_to(cr, -0.85 + sh, -1.2, 0.85 + sh, -1.2, 0.95 + sh, -0.3);
        setColor(cr, band.darker(0.35));
        // A wide dark stroke under a narrower light one makes an outlined band. The difference,
        // 4.2 against 2.4, leaves 0.9 lw of edge on each side.
        cairo_set_line_width(cr, lw * 4.2);
        cairo_stroke_preserve(cr);
        setColor(cr, band);
        cairo_set_line_width(cr, lw * 2.4);
        cairo_stroke(cr);
        for (int side : {-1, 1}) {
            Poly p = ellipsePoly({side * 0.98 + sh, -0.28}, 0.3, 0.3, 0, 0.18, 12);
            cairo_new_path(cr);
            appendPoly(cr, p);
            setColor(cr, muff.darker(0.35));
            // Stroked first and filled afterwards, so the fill hides the inner half and a border
            // of one lw remains.
            cairo_set_line_width(cr, lw * 2);
            cairo_stroke_preserve(cr);
            setColor(cr, muff);
            cairo_fill(cr);
            fillEllipse(cr, side * 0.98 + sh - 0.08, -0.36, 0.1, 0.08, Color::hex(0xffffff, 0.6));
        }
    }
    if (k.wear == Wear::Antenna) {
        // Headband with two antenna balls.
        cairo_new_path(cr);
        cairo_move_to(cr, -0.9, -0.45);
        cairo_curve_to(cr, -0.7, -1.0, 0.7, -1.0, 0.9, -0.45);
        setColor(cr, Color::hex(0x5a6a8a));
        cairo_set_line_width(cr, lw * 3.2);
        cairo_stroke_preserve(cr);
        setColor(cr, Color::hex(0x8fa8d8));
        cairo_set_line_width(cr, lw * 1.8);
        cairo_stroke(cr);
        for (int side : {-1, 1}) {
            cairo_new_path(cr);
            // Covers the upper end of the rod that was drawn behind the head.
            artgen::ellipse(cr, side * 0.56, -1.58, 0.13, 0.13);
            setColor(cr, k.wearColor);
            cairo_fill_preserve(cr);
            setColor(cr, k.wearColor.darker(0.45));
            cairo_set_line_width(cr, lw);
            cairo_stroke(cr);
            fillEllipse(cr, side * 0.56 - 0.04, -1.62, 0.045, 0.04, Color::hex(0xffffff, 0.85));
        }
    }
    if (k.wear == Wear::Sales) {
        // A little cap tilted over the right ear.
        Color cap = Color::hex(0x4a78c0);
        cairo_save(cr);
        // From here the cap uses coordinates of its own, so brim and badge tilt together with it.
        cairo_translate(cr, 0.28 + sh, -0.86);
        cairo_rotate(cr, 0.18);
        cairo_new_path(cr);
        cairo_move_to(cr, -0.55, 0.12);
        cairo_curve_to(cr, -0.55, -0.55, 0.55, -0.55, 0.55, 0.12);
        cairo_close_path(cr);
        setColor(cr, cap);
        cairo_fill_preserve(cr);
        setColor(cr, cap.darker(0.45));
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
        // Brim.
        cairo_new_path(cr);
        artgen::ellipse(cr, -0.1, 0.12, 0.72, 0.12);
        setColor(cr, cap.darker(0.15));
        cairo_fill_preserve(cr);
        setColor(cr, cap.darker(0.45));
        cairo_stroke(cr);
        fillEllipse(cr, 0, -0.36, 0.08, 0.06, Color::hex(0xf6cf4a));
        // Badge.
        cairo_new_path(cr);
        artgen::star(cr, 0, -0.16, 0.14, 0.06, 5);
        setColor(cr, Color::hex(0xf6cf4a));
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

}  // namespace

// Builds the contour colour from the body's base, so a Van gets a contour based on white and not
// on its coat. Hairless kinds have a fixed skin tone. Dark and light bases are both darkened and
// then blended with a different dark.
Color outlineFor(const Kind& k) {
    Color c = bodyBase(k);
    if (k.fur == Fur::Hairless) return Color::hex(0xa86a5a);
    if (darkCoat(c)) return c.darker(0.55).mix(Color::hex(0x1a1010), 0.3);
    return c.darker(0.55).mix(artgen::palette::outline, 0.5);
}

void paintHead(cairo_t* cr, const Kind& k, Pt c, double r, double tilt, double turn, Expr e, bool mouthOpen,
               bool blush) {
    cairo_save(cr);
    cairo_translate(cr, c.x, c.y);
    cairo_rotate(cr, tilt);
    // From here on one unit is one head radius, so features keep their proportions at any size. r
    // must not be zero, as the line width below divides by it.
    cairo_scale(cr, r, r);
    // Cancels the scale: at r = 10 the width becomes a tenth, and the scaling brings it back to
    // kLine.
    double lw = kLine / r;
    // The calls are in painting order: things behind the head, upright ears, head, folded ears,
    // face, and finally clothing.
    paintWearBehindHead(cr, k, lw);
    paintEars(cr, k, turn, lw, false);
    Shape hs{headPoly(k)};
    part(cr, hs, outlineFor(k), [&] {
        headCoat(cr, k, turn);
        // A soft light on the crown.
        cairo_pattern_t* g = cairo_pattern_create_radial(-0.3 + turn * 0.2, -0.55, 0.05, -0.3 + turn * 0.2, -0.55, 0.6);
        // The light moves with the turn but stays left of the centre as long as the turn is below
        // 1.5.
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.28);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    }, lw);
    paintEars(cr, k, turn, lw, true);
    headFeatures(cr, k, turn, e, mouthOpen, blush, lw);
    paintWearFront(cr, k, turn, lw);
    paintWearOverHead(cr, k, turn, lw);
    cairo_restore(cr);
}

// Draws a single paw without a leg. The angle turns only the oval; the toe lines stay upright.
void paintPaw(cairo_t* cr, const Kind& k, Pt c, double rx, double ry, double angle) {
    Shape s{ellipsePoly(c, rx, ry, angle)};
    Color base = bodyBase(k);
    if (k.points) base = k.marks;
    // White feet win over points, because this check comes second.
    if (k.white == White::Tuxedo || k.white == White::Socks || k.white == White::Mitted ||
        k.white == White::Bicolor || k.white == White::Blaze)
        base = kSnow;
    part(cr, s, outlineFor(k), [&] {
        setColor(cr, base);
        cairo_paint(cr);
    });
    setColor(cr, outlineFor(k).withAlpha(0.7));
    cairo_set_line_width(cr, 0.6);
    for (int i = -1; i <= 1; i += 2) {
        cairo_new_path(cr);
        // The lines run from 0.9 ry to 0.45 ry above the centre, so the toes are at the upper edge
        // of the paw.
        double x = c.x + i * rx * 0.3, y = c.y - ry * 0.9;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x, y + ry * 0.45);
        cairo_stroke(cr);
    }
}

void paintCat(cairo_t* cr, const Kind& k, const Pose& p) {
    cairo_save(cr);
    if (!p.tailFront) paintTail(cr, k, p);
    // Far legs first, then near legs (tops hidden by the body).
    for (int i = 0; i < p.legCount; ++i)
        if (!p.legs[i].nearSide) paintLeg(cr, k, p.legs[i], i);
    // Near front legs that belong in front of the body or head are held back here. Each of the two
    // flags has its own loop further down; a new condition in this test would need one as well, or
    // the leg would not be drawn.
    auto later = [&](const Leg& l) { return l.front && (p.raisedOverHead || p.frontOverBody); };
    for (int i = 0; i < p.legCount; ++i)
        if (p.legs[i].nearSide && !later(p.legs[i])) paintLeg(cr, k, p.legs[i], i);
    if (p.scruff) {
        // Held up and swaying: two small motion arcs beside the dangling legs.
        cairo_save(cr);
        setColor(cr, outlineFor(k).withAlpha(0.55));
        cairo_set_line_width(cr, 0.9);
        for (int side : {-1, 1}) {
            // The six units added here are taken off again in the arcs below, so these are centred
            // on the sides of the haunch.
            double x = p.haunch.x + side * (p.haunchRx + 6);
            cairo_new_path(cr);
            // The right side uses angles around 0 and the left side angles around pi, so both arcs
            // open outwards.
            cairo_arc(cr, x - side * 6, p.haunch.y + 6, 6, side > 0 ? -0.5 : kPi - 0.5, side > 0 ? 0.5 : kPi + 0.5);
            cairo_stroke(cr);
            cairo_new_path(cr);
            cairo_arc(cr, x - side * 6, p.haunch.y + 6, 9, side > 0 ? -0.35 : kPi - 0.35, side > 0 ? 0.35 : kPi + 0.35);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
    // Painted over the legs drawn so far, which hides where they are attached.
    paintBody(cr, k, p);
    if (p.tailFront) paintTail(cr, k, p);
    if (p.frontOverBody)
        for (int i = 0; i < p.legCount; ++i)
            if (p.legs[i].nearSide && p.legs[i].front) paintLeg(cr, k, p.legs[i], i);
    if (k.fur == Fur::Long) {
        // Neck ruff.
        Pt rc = p.head + Pt{-std::sin(p.tilt) * p.headR * 0.75, std::cos(p.tilt) * p.headR * 0.75};
        // A plain switch and not a slope: tufts have full length below and at the sides of the
        // ruff, and none at the top, where the head covers it.
        auto lower = [](double t) { return std::sin(t) > -0.1 ? 1.0 : 0.0; };
        // The ruff is centred three quarters of a radius below the head along the head's tilted
        // axis. It follows a tilt, and the head painted next covers its upper part.
        Shape s{ellipsePoly(rc, p.headR * 0.95, p.headR * 0.5, p.tilt, 0.22, 14, lower)};
        part(cr, s, outlineFor(k), [&] {
            Color c = k.smoke ? k.marks : bodyBase(k);
            if (k.points) c = k.coat;
            // Checked last, so white chests and calicos get a white ruff even if the kind is also
            // smoke or has points.
            if (k.white == White::Bicolor || k.white == White::Tuxedo || k.patches == Patches::Calico) c = kSnow;
            setColor(cr, c.lighter(0.1));
            cairo_paint(cr);
        });
    }
    paintHead(cr, k, p.head, p.headR, p.tilt, p.turn, p.expr, p.mouthOpen, p.blush);
    // Drawn after the head so that a lifted paw passes in front of the face.
    if (p.raisedOverHead)
        for (int i = 0; i < p.legCount; ++i)
            if (p.legs[i].nearSide && p.legs[i].front) paintLeg(cr, k, p.legs[i], i);
    cairo_restore(cr);
}

artgen::Image drawCatFrame(const Kind& k, int frame) {
    artgen::Canvas c(kFrameW, kFrameH);
    // The pose depends on both kind and frame number; everything painted below is read from it and
    // from the kind.
    Pose p = framePose(k, frame);
    // A small margin so outlines and whiskers never touch the frame edge.
    cairo_t* cr = c.cr();
    // Shrinks the drawing about the middle of the frame and lifts it by 0.9. On a frame 100 wide,
    // the factor 0.955 leaves 2.25 free on each side.
    cairo_translate(cr, kFrameW / 2, kFrameH / 2 - 0.9);
    cairo_scale(cr, 0.955, 0.955);
    cairo_translate(cr, -kFrameW / 2, -kFrameH / 2);
    paintCat(cr, k, p);
    return c.take();
}

} // namespace qbcats
