#pragma once
// Runs the actions of all nodes once per frame. Targets are visited in the
// order their first running action arrived, and each target's actions in the
// order they were run; an action started during this pass begins moving in
// the next frame. Owned by the Director; nodes use it through runAction.
#include <cstdint>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    // Nodes with actions, stale entries included until the next update.
    std::size_t targetCount() const { return targets_.size(); }

    void update(float dt);
    // Drops every action of every node (Director::reset).
    void removeAllActions();

private:
    void compact();
    std::vector<Node*> targets_;
    bool updating_ = false;
    bool targetHoles_ = false;
    std::uint64_t serial_ = 1;
};

} // namespace engine
