#pragma once
// The desktop's ordinary message box: a title, a message and OK.
#include <string>

#include "engine/Node.h"
#include "engine/Ref.h"

class NoticeLayer : public engine::LayerColor {
public:
    static constexpr int kTag = 50002;
    static NoticeLayer* create(const std::string& title, const std::string& message) {
        return engine::makeRef<NoticeLayer>(title, message);
    }
    const char* className() const override { return "NoticeLayer"; }
    static void showOverRunningScene(const std::string& title, const std::string& message);

protected:
    NoticeLayer(std::string title, std::string message) : title_(std::move(title)), message_(std::move(message)) {}
    bool init();

    template <class T, class... A>
    friend T* engine::makeRef(A&&...);

private:
    std::string title_, message_;
};
