#pragma once
// The status popup of one visiting cat: kind, rarity, the time it has stayed
// (ticking every second), favourite foods eaten, liking for play, and the
// appetite and satisfaction gauges. Any tap closes it.
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"

class StatusLayer : public engine::LayerColor {
public:
    static constexpr int kClockLabel = 2099;
    static constexpr int kAppetiteFrame = 777;
    static constexpr int kSatisfactionFrame = 888;

    static StatusLayer* create() { return engine::makeRef<StatusLayer>(); }
    const char* className() const override { return "StatusLayer"; }

    // Builds the popup for the present cat with record number no and starts
    // the clock. A number that names no present cat shows nothing.
    void showPopup(int no);
    // Refreshes the stay clock.
    void refreshLabels();
    void closePopup();

    // Gauge colour of an appetite value.
    static engine::Color3B appetiteColour(double value);
    // "hh:mm:ss" for a stay of t whole seconds.
    static std::string stayClock(long t);

    int catIndex = 0;  // 1-based position of the cat in the present-cat list at opening

protected:
    StatusLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    int catNo_ = 0;
};
