/*
 * Both captures round a size to whole pixels, create a render texture of that size and pass the
 * drawing and `done` on to captureToFile, whose result they return. A null node or a texture that
 * cannot be created gives false before anything has moved.
 */
#include "ui/Capture.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/RenderTexture.h"
#include "ui/Ui.h"

namespace ui {

bool captureNode(engine::Node* node, const std::string& path, engine::Color4B clear,
                 std::function<void(bool ok)> done) {
    if (!node) return false;
    const engine::Size cs = node->getContentSize();
    auto* target = engine::RenderTexture::create(static_cast<int>(std::lround(cs.width)),
                                                 static_cast<int>(std::lround(cs.height)));
    if (!target) return false;
    target->setClearColor(clear);
    // Drawn at the centre of its own size, then put back where it was.
    engine::RefPtr<engine::Node> keep(node);
    const engine::Vec2 was = node->getPosition();
    // A 300 by 200 node goes to (150, 100), the middle of its texture.
    node->setPosition(cs.width / 2, cs.height / 2);
    const bool taken = target->captureToFile(node, path, std::move(done));
    // The result waits in `taken` so that the position is restored even when the capture did not
    // start.
    node->setPosition(was);
    return taken;
}

bool captureScreen(engine::Node* root, const std::string& path, engine::Color4B clear,
                   std::function<void(bool ok)> done) {
    if (!root) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Size vs = visibleSize();
    auto* target = engine::RenderTexture::create(static_cast<int>(std::lround(win.width)),
                                                 static_cast<int>(std::lround(win.height)));
    if (!target) return false;
    // Root stays where it is; the texture has the window's size but is centred on the visible
    // size.
    target->setPosition(vs.width / 2, vs.height / 2);
    target->setClearColor(clear);
    return target->captureToFile(root, path, std::move(done));
}

} // namespace ui
