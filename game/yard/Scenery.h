#pragma once
// What the facilities make of the yard: the background set, the door, the
// window and the television, the floor bounds they imply (the extension
// doubles the floor and the bowls); and the weather seen through the window.
#include "yard/YardContext.h"

class Scenery : private YardTags {
public:
    explicit Scenery(YardContext& yard) : yard_(yard) {}

    // Reads the facilities in use and sets the yard up for them.
    void setFacility();
    // The weather of the day in the window (and its rain).
    void addWeather();

private:
    YardContext& yard_;
};
