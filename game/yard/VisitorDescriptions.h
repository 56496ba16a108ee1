#pragma once
// The yard's two visitors.
//
// The TV cat shows up at the window now and then, sits in front of the
// television once let in and offers to watch a rewarded video together.
// Watching earns silver (and with the best set gold) when it leaves.
//
// The sales cat, the café's advertising cat, comes at most every 48 hours;
// let in, it stands with its sign and asks for the yard to be shared. A
// completed share earns one or two gold when it leaves.
#include <string>

#include "yard/Visitor.h"

VisitorDescription tvCatDescription();
VisitorDescription salesCatDescription();

// The TV cat's picture set for a television model: 2 for models 2 and 3, else 1.
int tvPictureSet(int tvModel);
// The text posted with the sales cat's shared yard picture.
std::string salesShareText();
