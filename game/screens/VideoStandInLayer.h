#pragma once
// Stands in for a rewarded video on the desktop: a full-screen countdown the
// player watches to its end; only then does the video count as watched.
#include <functional>

#include "engine/Node.h"
#include "engine/Ref.h"

class VideoStandInLayer : public engine::LayerColor {
public:
    static constexpr int kTag = 50001;
    static constexpr int kSeconds = 5;

    // onWatched runs when the countdown reached its end.
    static VideoStandInLayer* create(std::function<void()> onWatched) {
        return engine::makeRef<VideoStandInLayer>(std::move(onWatched));
    }
    const char* className() const override { return "VideoStandInLayer"; }
    static void showOverRunningScene(std::function<void()> onWatched);

protected:
    explicit VideoStandInLayer(std::function<void()> onWatched) : onWatched_(std::move(onWatched)) {}
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    void tick();
    std::function<void()> onWatched_;
    int left_ = kSeconds;
};
