#pragma once
// The waiting popup shown while a request or a slow step runs: a panel,
// "加载中…" and three dots that fill in one per second. It cannot be
// dismissed by touch; reply handlers find it by tag 900 and close it.
#include "engine/Node.h"
#include "engine/Ref.h"

class LoadingLayer : public engine::LayerColor {
public:
    static constexpr int kTag = 900;

    static LoadingLayer* create() { return engine::makeRef<LoadingLayer>(); }
    const char* className() const override { return "LoadingLayer"; }

    void showPopup();
    void closePopup();
    // Closes the loading popup under tag 900 of parent, if there is one.
    static void closeIn(engine::Node* parent);

    int step() const { return step_; }

protected:
    LoadingLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    void tick();
    int step_ = 0;
};
