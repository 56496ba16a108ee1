#pragma once
// A full-window invisible layer that swallows every touch beginning on it:
// the base of every popup, so nothing beneath reacts while it is shown.
#include "engine/Node.h"

class ModalLayer : public engine::LayerColor {
public:
    static ModalLayer* create();
    const char* className() const override { return "ModalLayer"; }

protected:
    bool init();
};
