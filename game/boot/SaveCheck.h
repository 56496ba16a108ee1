#pragma once
// The look at the saves the boot takes before anything reads them. A
// key-value store lost beyond its last good copy has already been kept aside
// by the store; a damaged Quillbrook.db (SQLite's quick check, or a
// registered owner's file cut to nothing: zero-length or without a table)
// is moved aside under a dated name here and made anew with the catalogue,
// and a registered owner's missing one is made anew and told the same way.
// The answer is what the player must be told: error popup codes, in order.
#include <vector>

class SaveCheck {
public:
    static std::vector<int> run();
};
