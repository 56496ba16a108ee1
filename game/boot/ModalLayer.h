#pragma once
// A full-window invisible layer that swallows every touch beginning on it:
// the base of every popup, so nothing beneath reacts while it is shown.
#include "engine/Node.h"
#include "engine/Ref.h"

class ModalLayer : public engine::LayerColor {
public:
    static ModalLayer* create() { return engine::makeRef<ModalLayer>(); }
    const char* className() const override { return "ModalLayer"; }

protected:
    ModalLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);
};
