#pragma once
// The counting animation of a number label: it shows the steps from one
// value to another (rules::numberRollSteps) spread over a duration.
namespace engine {
class Label;
}

namespace ui {

void rollNumber(engine::Label* label, int from, int to, float duration);

} // namespace ui
