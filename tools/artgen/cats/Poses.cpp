// The fourteen frame poses. Coordinates are points in the 64 x 64 frame,
// y down, the cat facing left; the ground line is y = 62.
#include <algorithm>
#include <cmath>

#include "CatDraw.h"

namespace qbcats {
namespace {

// A paw standing on the ground is placed at G - 1.5, that is y = 60.5, slightly above the line
// itself.
constexpr double G = 62;  // ground

// Returns a fresh Leg with its width and pads at their defaults. Poses that want other values must
// set them after assigning the result, because a later assignment would wipe them out.
Leg leg(Pt top, Pt paw, bool front, bool nearSide, bool raised = false) {
    Leg l;
    l.top = top;
    l.paw = paw;
    l.front = front;
    l.nearSide = nearSide;
    l.raised = raised;
    return l;
}

// Stores the four tail points from the root by the haunch (a) to the tip (d). A second call
// replaces all four, which is how the appeal poses swap the tail that sit gave them.
void tail(Pose& p, Pt a, Pt b, Pt c, Pt d) {
    p.tail[0] = a;
    p.tail[1] = b;
    p.tail[2] = c;
    p.tail[3] = d;
}

// Raises everything above the paws on the ground by dy (long or short legs).
void lift(Pose& p, double dy, double dx = 0) {
    // y grows downwards, so subtracting dy raises a point and a negative dy lowers it.
    auto mv = [&](Pt& q) { q.y -= dy; q.x += dx; };
    mv(p.chest);
    mv(p.haunch);
    mv(p.head);
    // Gives back a fifth of the rise: with dy = 7 the head goes up 5.6 while the body goes up 7.
    // Lowering is not softened, so the head then drops by the full amount.
    if (dy > 0) p.head.y += dy * 0.2;  // ears stay inside the frame
    // The tail follows the height only; the sideways shift is not applied to it.
    for (Pt& t : p.tail) t.y -= dy;
    // A standing paw keeps its place while the top of its leg moves, so the leg stretches or
    // shrinks. A raised paw travels with the body and its leg keeps its length. The raised flag
    // must therefore be right before lift is called.
    for (int i = 0; i < p.legCount; ++i) {
        mv(p.legs[i].top);
        if (p.legs[i].raised) mv(p.legs[i].paw);
    }
}

// Turns the whole pose about a point (a hanging cat swings).
void swing(Pose& p, Pt pivot, double a) {
    double c = std::cos(a), sn = std::sin(a);
    auto rot = [&](Pt& q) {
        // The offset is copied first because both new coordinates need the old x and y. With y
        // down, a positive angle turns the cat clockwise on screen.
        Pt d{q.x - pivot.x, q.y - pivot.y};
        q = {pivot.x + d.x * c - d.y * sn, pivot.y + d.x * sn + d.y * c};
    };
    rot(p.chest);
    rot(p.haunch);
    rot(p.head);
    for (Pt& t : p.tail) rot(t);
    for (int i = 0; i < p.legCount; ++i) {
        rot(p.legs[i].top);
        rot(p.legs[i].paw);
    }
    // Moving the head's centre does not turn the head itself, so its tilt takes the same angle.
    p.tilt += a;
}

Pose walk(int phase) {
    Pose p;
    double bob = phase ? -0.8 : 0;
    p.chest = {29, 41 + bob};
    p.chestRx = 10.5;
    p.chestRy = 10;
    p.haunch = {44, 41 + bob};
    p.haunchRx = 11;
    p.haunchRy = 10.5;
    p.head = {19, 28.5 + bob};
    p.tilt = phase ? -0.04 : 0.02;
    p.turn = -0.45;
    // The near and far legs trade places between the steps. In phase 0 the near front paw reaches
    // forward to x = 20.5 and the far one is back at 32; in phase 1 the near one is back at 30 and
    // the far one forward at 22.5. The hind pair swaps in the same manner.
    if (phase == 0) {
        p.legs[0] = leg({26, 45}, {20.5, G - 1.5}, true, true);
        p.legs[1] = leg({31, 45}, {32, G - 1.5}, true, false);
        p.legs[2] = leg({46, 45}, {52, G - 1.5}, false, true);
        p.legs[3] = leg({43, 45}, {40, G - 1.5}, false, false);
        tail(p, {52, 38}, {60, 35}, {60, 20}, {55, 13});
    } else {
        p.legs[0] = leg({27, 45}, {30, G - 1.5}, true, true);
        p.legs[1] = leg({30, 45}, {22.5, G - 1.5}, true, false);
        p.legs[2] = leg({45, 45}, {41, G - 1.5}, false, true);
        p.legs[3] = leg({46, 45}, {51, G - 1.5}, false, false);
        tail(p, {52, 38}, {60, 36}, {60.5, 22}, {57, 14});
    }
    return p;
}

// Shared base for the standing-still and appeal frames, which then change expression, paw or tail.
Pose sit(double tilt, double turn) {
    Pose p;
    p.chest = {29, 44};
    p.chestRx = 10.5;
    p.chestRy = 12.5;
    p.haunch = {38, 52};
    p.haunchRx = 12.5;
    p.haunchRy = 9.5;
    p.head = {28, 25};
    p.headR = 12.8;
    p.tilt = tilt;
    p.turn = turn;
    p.legs[0] = leg({26, 49}, {24.5, G - 1.5}, true, true);
    p.legs[1] = leg({32, 49}, {32.5, G - 1.5}, true, false);
    p.legs[2] = leg({44, 57}, {46, G - 1.5}, false, true);
    p.legs[2].width = 7.5;
    // The far hind leg is hidden when sitting, so three legs are in use. The loops in lift, swing
    // and the width changes stop at this count.
    p.legCount = 3;
    tail(p, {46, 58}, {57, 60}, {61, 46}, {56, 37});
    p.thigh = true;
    return p;
}

}  // namespace

// Works in two stages: the switch lays out an average cat, then the code after it adapts that pose
// to the build of the kind. Frames run from 1 to 14. The adaptation must come second, since the
// cases assign whole coordinates and would overwrite it.
Pose framePose(const Kind& k, int frame) {
    Pose p;
    double tallY = k.tall ? 7 : 0, tallX = k.tall ? 2 : 0;
    double shortY = k.shortLegs ? 5 : 0;
    bool sitting = false;
    switch (frame) {
    case 1:  // standing still: sitting upright, looking at the player
        p = sit(0, -0.15);
        sitting = true;
        break;
    case 2:
    case 3:
        // Frame 2 becomes phase 0 and frame 3 phase 1.
        p = walk(frame - 2);
        break;
    case 4: {  // curled asleep
        p.chest = {28, 52};
        p.chestRx = 12;
        p.chestRy = 9.5;
        p.haunch = {42, 51};
        p.haunchRx = 14;
        p.haunchRy = 10.5;
        p.head = {18, 50};
        p.headR = 12;
        p.tilt = -0.22;
        p.turn = -0.3;
        p.expr = Expr::Sleep;
        // The paw is marked raised although it lies low, so the lift at the end of this case
        // carries it along: 61.3 becomes 59.3.
        p.legs[0] = leg({26, 61.3}, {14.5, 61.3}, true, true, true);
        p.legs[0].width = 5.6;
        p.raisedOverHead = true;
        p.legCount = 1;
        p.tailFront = true;
        p.thigh = true;
        tail(p, {53, 53}, {60, 60}, {36, 60.5}, {22, 58});
        p.tailW = 3.6;
        lift(p, 2);
        sitting = true;
        break;
    }
    case 5:
    case 6: {  // eating at the bowl: head down
        // Frame 6 is the chewing half: the head comes up from y = 45.5 to 43, tilts less and opens
        // its mouth.
        bool up = frame == 6;
        p.chest = {30, 44};
        p.chestRx = 10;
        p.chestRy = 9.5;
        p.haunch = {44, 40};
        p.haunchRx = 11;
        p.haunchRy = 10.5;
        p.head = {up ? 19.0 : 18.5, up ? 43.0 : 45.5};
        p.tilt = up ? -0.22 : -0.34;
        p.turn = -0.35;
        p.expr = Expr::Eat;
        p.mouthOpen = up;
        p.legs[0] = leg({27, 47}, {24, G - 1.5}, true, true);
        p.legs[1] = leg({31, 47}, {30, G - 1.5}, true, false);
        p.legs[2] = leg({46, 44}, {49, G - 1.5}, false, true);
        p.legs[3] = leg({43, 44}, {42, G - 1.5}, false, false);
        if (up) tail(p, {52, 36}, {60, 32}, {60, 18}, {54, 12});
        else tail(p, {52, 36}, {60, 33}, {61, 19}, {57, 12});
        break;
    }
    case 7:  // appeal: happy, head tilted
        p = sit(-0.16, -0.2);
        p.expr = Expr::Happy;
        p.blush = true;
        tail(p, {46, 58}, {58, 60}, {62, 48}, {59, 38});
        sitting = true;
        break;
    case 8:  // appeal: beckoning paw raised
        p = sit(0.12, -0.1);
        p.expr = Expr::Happy;
        p.blush = true;
        p.mouthOpen = true;
        // Replaces the standing leg from sit. As the new one is raised, a tall cat's beckoning paw
        // goes up with its body, from y = 36 to 34. The pads flag is set afterwards because this
        // assignment resets it.
        p.legs[0] = leg({25, 46}, {16, 36}, true, true, true);
        p.legs[0].pads = true;
        p.raisedOverHead = true;
        tail(p, {46, 58}, {57, 61}, {62, 50}, {61, 40});
        sitting = true;
        break;
    case 9: {  // attack: rearing with a paw raised high
        p.chest = {29, 38};
        p.chestRx = 10;
        p.chestRy = 10;
        p.haunch = {43, 47};
        p.haunchRx = 11;
        p.haunchRy = 10.5;
        p.head = {27, 23};
        p.tilt = 0.12;
        p.turn = -0.5;
        p.expr = Expr::Hunt;
        p.mouthOpen = true;
        p.legs[0] = leg({22, 39}, {7, 22}, true, true, true);
        p.legs[0].pads = true;
        p.legs[1] = leg({31, 42}, {22, 41}, true, false, true);
        p.legs[2] = leg({46, 51}, {51, G - 1.5}, false, true);
        p.legs[3] = leg({42, 51}, {39, G - 1.5}, false, false);
        p.raisedOverHead = true;
        tail(p, {52, 48}, {60, 50}, {61, 36}, {56, 29});
        break;
    }
    case 10: {  // attack: the swipe comes down
        p.chest = {28, 43};
        p.chestRx = 10;
        p.chestRy = 9.5;
        p.haunch = {43, 45};
        p.haunchRx = 11;
        p.haunchRy = 10.5;
        p.head = {20, 30};
        p.tilt = -0.05;
        p.turn = -0.5;
        p.expr = Expr::Hunt;
        p.legs[0] = leg({25, 46}, {9, 54}, true, true, true);
        p.legs[1] = leg({30, 47}, {27, G - 1.5}, true, false);
        p.legs[2] = leg({46, 49}, {51, G - 1.5}, false, true);
        p.legs[3] = leg({42, 49}, {39, G - 1.5}, false, false);
        tail(p, {52, 44}, {60.5, 42}, {61, 28}, {55, 23});
        break;
    }
    case 11:
    case 12: {  // scratching: up on the hind legs, claws on a post to the left
        bool alt = frame == 12;
        p.chest = {25, 33};
        p.chestRx = 9.5;
        p.chestRy = 10;
        p.haunch = {35, 48};
        p.haunchRx = 11;
        p.haunchRy = 10.5;
        p.head = {32.5, 20.5};
        p.headR = 12;
        p.tilt = 0.1;
        p.turn = -0.6;
        p.expr = Expr::Happy;
        // The two front paws trade heights between the frames, about y = 12 and y = 24, which
        // reads as clawing up and down the post. Both are raised so they stay with the chest when
        // the body is lifted.
        p.legs[0] = leg({21, 33}, alt ? Pt{7, 24} : Pt{7, 12}, true, true, true);
        p.legs[1] = leg({24, 33}, alt ? Pt{9, 11} : Pt{9, 25}, true, false, true);
        p.legs[2] = leg({35, 52}, {38, G - 1.5}, false, true);
        p.legs[3] = leg({40, 52}, {45, G - 1.5}, false, false);
        p.raisedOverHead = true;
        tail(p, {44, 52}, {54, 58}, {60, 50}, alt ? Pt{61, 40} : Pt{59, 39});
        break;
    }
    case 13: {  // special: a big stretch with a yawn
        p.chest = {25, 49};
        p.chestRx = 9.5;
        p.chestRy = 8.5;
        p.haunch = {42, 40};
        p.haunchRx = 11;
        p.haunchRy = 10.5;
        p.head = {18.5, 44};
        p.tilt = -0.12;
        p.turn = -0.35;
        p.expr = Expr::Yawn;
        p.legs[0] = leg({23, 54}, {8.5, G - 1.5}, true, true);
        p.legs[1] = leg({27, 54}, {13, G - 1.5}, true, false);
        p.legs[2] = leg({44, 44}, {47, G - 1.5}, false, true);
        p.legs[3] = leg({41, 44}, {40, G - 1.5}, false, false);
        tail(p, {51, 33}, {58, 24}, {53, 14}, {58, 9});
        break;
    }
    case 14:
    default: {  // lifted by the scruff: hanging limp, legs dangling, swaying
        p.chest = {31, 33};
        p.chestRx = 8.5;
        p.chestRy = 8.5;
        p.haunch = {32, 46.5};
        p.haunchRx = 9.5;
        p.haunchRy = 9;
        p.head = {30, 21};
        p.headR = 11.6;
        p.tilt = 0.0;
        p.turn = -0.1;
        p.expr = Expr::Meek;
        p.scruff = true;
        p.legs[0] = leg({27, 33}, {22, 45.5}, true, true, true);
        p.legs[1] = leg({35, 33}, {39, 45}, true, true, true);
        p.legs[2] = leg({27.5, 51}, {22.5, 59.5}, false, true, true);
        p.legs[3] = leg({36.5, 51}, {41, 59}, false, true, true);
        for (Leg& l : p.legs) l.width = 6.2;
        p.frontOverBody = true;
        tail(p, {33, 54}, {33, 59}, {30, 61.5}, {27, 61.5});
        // Comes last in the case so that it turns the finished pose, legs and tail included. The
        // pivot lies above the head; 0.1 radians is close to 6 degrees and takes the head from
        // (30, 21) to about (28.3, 20.3).
        swing(p, {36, 4}, 0.1);
        break;
    }
    }
    // Only the body grows; the head and the legs keep their size.
    if (k.chubby) {
        p.chestRx += 1;
        p.chestRy += 1;
        p.haunchRx += 1.5;
        p.haunchRy += 1.2;
    }
    // The curled and hanging poses do not stand on their legs, so leg length does not change their
    // height.
    if (frame != 14 && frame != 4) {
        if (sitting) {
            // A seated cat shows little of its legs, so the change is small and has no sideways
            // shift.
            if (k.tall) lift(p, 2);
            if (k.shortLegs) lift(p, -1.5);
        } else if (frame >= 11 && frame <= 12) {
            if (k.tall) lift(p, 0.5);
            if (k.shortLegs) lift(p, -3);
        } else if (frame >= 9) {
            // Covers frames 9, 10 and 13. The rise for long legs is capped, at 1 in frame 9 where
            // the paw is already high and at 3 in the other two, instead of the full 7. Short legs
            // still lower the body by 5.
            lift(p, std::min(tallY, frame == 9 ? 1.0 : 3.0) - shortY, tallX);
        } else {
            // Walking and eating take the full change: 7 up and 2 to the right for long legs, 5
            // down for short ones. An average cat gets zero and stays as laid out.
            lift(p, tallY - shortY, tallX);
        }
    }
    // Must follow the lift, because it undoes most of it for the head. In frames 5 and 6 a tall
    // cat's head went up 5.6 and now comes down 5.25; a short-legged one went down 5 and comes
    // back up 3.75.
    if ((frame == 5 || frame == 6 || frame == 13) && !sitting) {
        // The head still reaches the bowl (or the floor) on long legs.
        p.head.y += (tallY - shortY) * 0.75;
        p.tilt -= k.tall ? 0.12 : 0;
    }
    // Tall ear tufts and a hanging scarf end still fit the frame.
    if ((frame == 11 || frame == 12) && k.tall && (k.ears == Ears::Tufted || k.ears == Ears::Big)) p.head.y += 1.5;
    // Adds to the lift of 2 already made for this frame.
    if (frame == 4 && k.wear == Wear::WinterSet) lift(p, 1.5);
    // Scaling, not assigning, keeps the widths a pose chose for itself: the 7.5 of a seated hind
    // leg becomes 6.9.
    if (k.tall)
        for (int i = 0; i < p.legCount; ++i) p.legs[i].width *= 0.92;
    if (k.shortLegs)
        for (int i = 0; i < p.legCount; ++i) p.legs[i].width *= 1.08;
    if (k.tail == Tail::Plume) p.tailW *= 1.08;
    return p;
}

} // namespace qbcats
