#pragma once
// The desktop's share sheet: the text and picture that would be shared, with
// "分享" and "取消". The outcome goes back through the same callbacks a phone's
// share sheet uses (NativeCallbacks::shareCompleted / shareCancelled).
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"

class ShareDialogLayer : public engine::LayerColor {
public:
    static constexpr int kTag = 50000;

    static ShareDialogLayer* create(const std::string& text, const std::string& network, const std::string& imagePath) {
        return engine::makeRef<ShareDialogLayer>(text, network, imagePath);
    }
    const char* className() const override { return "ShareDialogLayer"; }
    // Shows the dialog over the running scene (nothing when none runs).
    static void showOverRunningScene(const std::string& text, const std::string& network, const std::string& imagePath);

    void pushShare();
    void pushCancel();

protected:
    ShareDialogLayer(std::string text, std::string network, std::string imagePath)
        : text_(std::move(text)), network_(std::move(network)), imagePath_(std::move(imagePath)) {}
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    std::string text_, network_, imagePath_;
    bool done_ = false;
};
