#pragma once
// The desktop's share sheet: the text and picture that would be shared, with
// "分享" and "取消". The outcome goes back through the same callbacks a phone's
// share sheet uses (NativeCallbacks::moveSNS / outSNS).
#include <string>

#include "engine/Node.h"

class ShareDialogLayer : public engine::LayerColor {
public:
    static constexpr int kTag = 50000;

    static ShareDialogLayer* create(const std::string& text, const std::string& network, const std::string& imagePath);
    const char* className() const override { return "ShareDialogLayer"; }
    // Shows the dialog over the running scene (nothing when none runs).
    static void showOverRunningScene(const std::string& text, const std::string& network, const std::string& imagePath);

    void pushShare();
    void pushCancel();

protected:
    bool init(const std::string& text, const std::string& network, const std::string& imagePath);
    bool done_ = false;
};
