/*
 * Turns the list of steps into one sequence run by the label: set a text, wait, set the next.
 */
#include "ui/NumberRoll.h"

#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Label.h"
#include "rules/HudRules.h"

namespace ui {

void rollNumber(engine::Label* label, int from, int to, float duration) {
    if (!label) return;
    const std::vector<int> values = rules::numberRollSteps(from, to);
    if (values.empty()) return;
    // Equal shares: 10 values over 0.5 s wait 0.05 s each. The empty check above prevents a
    // division by zero.
    const float pause = duration / static_cast<float>(values.size());
    std::vector<engine::Action*> pairs;
    engine::RefPtr<engine::Label> keep(label);
    for (int v : values) {
        pairs.push_back(engine::CallFunc::create([keep, v] { keep->setString(std::to_string(v)); }));
        pairs.push_back(engine::DelayTime::create(pause));
    }
    label->runAction(engine::Sequence::createWithVector(pairs));
}

} // namespace ui
