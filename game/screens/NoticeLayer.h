#pragma once
// The desktop's ordinary message box: a title, a message and OK.
#include <string>

#include "engine/Node.h"

class NoticeLayer : public engine::LayerColor {
public:
    static constexpr int kTag = 50002;
    static NoticeLayer* create(const std::string& title, const std::string& message);
    const char* className() const override { return "NoticeLayer"; }
    static void showOverRunningScene(const std::string& title, const std::string& message);

protected:
    bool init(const std::string& title, const std::string& message);
};
