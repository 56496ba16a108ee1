#pragma once
// The options menu opened from the yard's menu bar: a column of seven
// buttons leading to the help screens, the rankings, the visit history, the
// settings screen and three web pages of the game server. Sub-screens sit on
// this layer under tag 900 (the ranking choice under 988, a ranking under
// 10988) and close through their own close buttons.
#include "engine/Node.h"
#include "engine/Ref.h"

class OptionLayer : public engine::LayerColor {
public:
    static constexpr int kOptionMenu = 2050;     // z 31, buttons 2060 … 2067 but 2064
    static constexpr int kFirstButton = 2060;
    static constexpr int kNoAction = 2064;       // the fifth button's tag: no action, not shown
    static constexpr int kSubScreen = 900;       // help, history, settings
    static constexpr int kRankingChoice = 988;
    static constexpr int kRanking = 10988;
    static constexpr int kCloseMenu = 1050;      // close button 1066 of a sub-screen or ranking
    static constexpr int kClose = 1066;
    static constexpr int kChoiceCloseMenu = 230;  // close button 241 of the ranking choice
    static constexpr int kChoiceClose = 241;

    static OptionLayer* create() { return engine::makeRef<OptionLayer>(); }
    const char* className() const override { return "OptionLayer"; }

    // The option buttons and the close buttons of the sub-screens.
    void pushMenuBtn(engine::Ref* sender);
    // The ranking choice: 2063 owners by satisfaction, 2064 per kind, 2065 owners by cats.
    void pushRankingBtn(engine::Ref* sender);
    void closeRankingChoice();   // the ranking choice
    void closeRanking();  // the open ranking

protected:
    OptionLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    // Puts screen on this layer as the sub-screen (tag 900) with its title bar
    // and close button, in place of the option menu.
    void addSubScreen(engine::Node* screen, const char* titleBar);
};
