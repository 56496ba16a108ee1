#pragma once
// The status popup of one visiting cat: its kind's name, rarity, the time
// it will still stay (ticking every second), favourite foods eaten, liking
// for play, and the fullness and satisfaction gauges. Any tap closes it.
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"

class StatusLayer : public engine::LayerColor {
public:
    static constexpr int kClockLabel = 2099;
    static constexpr int kKindName = 2098;
    static constexpr int kAppetiteFrame = 777;
    static constexpr int kSatisfactionFrame = 888;

    static StatusLayer* create() { return engine::makeRef<StatusLayer>(); }
    const char* className() const override { return "StatusLayer"; }

    // Builds the popup for the present cat with record number no and starts
    // the clock. A number that names no present cat shows nothing.
    void showPopup(int no);
    // Refreshes the clock of the stay left.
    void refreshLabels();
    void closePopup();

    // Gauge colour of an appetite value.
    static engine::Color3B appetiteColour(double value);
    // "hh:mm:ss" for a stay of t whole seconds.
    static std::string stayClock(long t);
    // The clock of the stay left: "hh:mm:ss" (whole seconds, rounded up), or
    // that the cat wants to go home once its stay is over.
    static std::string stayLeftText(double secondsLeft);

    int catIndex = 0;  // 1-based position of the cat in the present-cat list at opening

protected:
    StatusLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    int catNo_ = 0;
    double lifeSpanHours_ = 0;
};
