#pragma once
// One parametric cat: a pose (where the body, head, legs and tail are) and a
// kind (what the coat looks like) make a picture. Every cat frame and the
// visitors come out of this routine.
#include <cairo.h>

#include "Kinds.h"
#include "artgen/Canvas.h"

namespace qbcats {

struct Pt {
    double x = 0, y = 0;
};

// Face expressions.
enum class Expr { Open, Happy, Sleep, Eat, Hunt, Meek, Yawn, Cry, Wink };

struct Leg {
    Pt top, paw;
    bool front = true;
    bool nearSide = true;
    bool raised = false;  // paw off the ground: drawn as a round pad
    double width = 6.6;
    bool pads = false;    // the palm faces the viewer: pink toe beans show
};

struct Pose {
    Pt chest{30, 42};
    double chestRx = 10, chestRy = 10;
    Pt haunch{45, 42};
    double haunchRx = 11, haunchRy = 11;
    Pt head{19, 28};
    double headR = 12.5;
    double tilt = 0;   // radians, positive turns clockwise on screen
    double turn = -0.3;  // -1 .. 1: features shifted left (facing left) / right
    Expr expr = Expr::Open;
    bool mouthOpen = false;
    Leg legs[4];
    int legCount = 4;
    Pt tail[4];
    double tailW = 3.4;
    bool tailFront = false;       // tail drawn over the body (curled sleep)
    bool raisedOverHead = false;  // near front leg drawn after the head
    bool frontOverBody = false;   // front legs hang in front of the chest
    bool scruff = false;          // held up by the scruff: swaying marks beside the legs
    bool blush = false;
    bool thigh = false;           // sitting or curled: the hind thigh's contour shows
};

// Width of the cat's outline, in the units it is painted in.
inline constexpr double kOutlineWidth = 1.05;

// Frame size of every cat frame, in points.
inline constexpr double kFrameW = 64, kFrameH = 64;

// The pose of frame 1..14 for a kind (tall / short-legged kinds differ).
Pose framePose(const Kind& k, int frame);

// Paints the cat into cr (points, y down). Faces left.
void paintCat(cairo_t* cr, const Kind& k, const Pose& p);

// Head alone (for close-up pictures): centre, radius, tilt, turn.
void paintHead(cairo_t* cr, const Kind& k, Pt centre, double r, double tilt, double turn, Expr e,
               bool mouthOpen, bool blush);
// A round front paw (close-ups and held objects).
void paintPaw(cairo_t* cr, const Kind& k, Pt centre, double rx, double ry, double angle);

// Outline colour used for a kind's coat.
Color outlineFor(const Kind& k);

artgen::Image drawCatFrame(const Kind& k, int frame);

} // namespace qbcats
