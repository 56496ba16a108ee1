#pragma once
// The guide's tutorial pages: a dimmed screen with a text box, the guide's
// picture and a "next" arrow. One layer shows one run of consecutive steps;
// at the end step of a run it records the step in "step_no" (and, for the
// steps that hand over to the yard, raises "isNewTutorial") and closes.
// The texts come from the resource file "tutorial.csv".
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"

namespace engine {
class Ref;
}

class TutorialLayer : public engine::LayerColor {
public:
    // Node tags inside the layer.
    static constexpr int kFrame = 2000;
    static constexpr int kGuide = 2100;
    static constexpr int kText = 30;
    static constexpr int kNextMenu = 50;
    static constexpr int kNextBase = 60;  // the next button carries 60 + step

    static TutorialLayer* create() { return engine::makeRef<TutorialLayer>(); }
    const char* className() const override { return "TutorialLayer"; }

    // Shows step `step` in this layer.
    void showStep(int step);
    // The next button's handler: s = the button's tag − 60.
    void pushNextBtn(engine::Ref* sender);

    // The step's text: field 2 of line step + 2 of "tutorial.csv" (lines end
    // with CR; the header and every other line count). A line or field that
    // is not there reads as "". "/" is returned as it is.
    static std::string tutorialText(int step);
    // The same from the text of a tutorial file.
    static std::string tutorialTextFrom(const std::string& fileText, int step);

    // A run ends at these steps; at the yard hand-over steps the yard is told.
    static bool isEndStep(int step);
    static bool raisesNewTutorial(int step);

protected:
    TutorialLayer() = default;
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

    // Leaves step s: ends the run there or shows step s + 1.
    void advance(int s);
    int step_ = 0;  // the step on show
};
