#pragma once
// The status popup of one visiting cat: kind, rarity, the time it has stayed
// (ticking every second), favourite foods eaten, liking for play, and the
// appetite and satisfaction gauges. Any tap closes it.
#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"

class StatusLayer : public engine::LayerColor {
public:
    static constexpr int kClockLabel = 2099;
    static constexpr int kAppetiteFrame = 777;
    static constexpr int kSatisfactionFrame = 888;

    // The hunger value (0 … 1) of a cat from its last meal's time and its
    // kind's eatable time: the rule the cats in the yard go by, handed in
    // by the yard.
    using HungerRule = std::function<double(const std::string& lastEat, int eatableTime)>;

    static StatusLayer* create(HungerRule hunger) { return engine::makeRef<StatusLayer>(std::move(hunger)); }
    const char* className() const override { return "StatusLayer"; }

    // Builds the popup for the present cat with record number no and starts
    // the clock. A number that names no present cat shows nothing.
    void viewPopup(int no);
    // Refreshes the stay clock.
    void changeLabel();
    void closePopup();

    // Gauge colour of an appetite value.
    static engine::Color3B appetiteColour(double value);
    // "hh：mm：ss" for a stay of t whole seconds.
    static std::string stayClock(long t);

    int catIndex = 0;  // 1-based position of the cat in the present-cat list at opening

protected:
    explicit StatusLayer(HungerRule hunger) : hunger_(std::move(hunger)) {}
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    HungerRule hunger_;
    int catNo_ = 0;
};
