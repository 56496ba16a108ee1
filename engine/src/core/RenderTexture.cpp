/*
 * Renders queued nodes off screen and writes the picture to a file. begin, visitNode and end only
 * collect nodes in pending_; the drawing happens in drawPending when saveToFile is called, so the
 * picture shows the nodes as they are at that moment. The queue stays until the next begin.
 */
#include "engine/RenderTexture.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Texture.h"

namespace engine {

void drawNodeInWorld(Renderer& r, Node* node) {
    if (!node) return;
    // Starting from the parent's world transform puts the node where it stands in its scene,
    // though its ancestors are not drawn.
    AffineTransform parent = node->getParent() ? node->getParent()->getNodeToWorldTransform() : AffineTransform();
    node->visit(r, parent, 255);
}

RenderTexture* RenderTexture::create(int w, int h) {
    if (w <= 0 || h <= 0) return nullptr;
    auto* rt = new RenderTexture();
    rt->setContentSize(Size(float(w), float(h)));
    rt->autorelease();
    return rt;
}

bool RenderTexture::captureToFile(Node* node, const std::string& path) {
    begin();
    visitNode(node);
    end();
    return saveToFile(path);
}

void RenderTexture::begin() {
    pending_.clear();
    open_ = true;
}

void RenderTexture::visitNode(Node* node) {
    if (open_ && node) pending_.emplace_back(node);
}

void RenderTexture::end() { open_ = false; }

bool RenderTexture::drawPending() {
    Director* d = Director::getInstance();
    Renderer& r = d->getRenderer();
    const float s = d->getContentScaleFactor();
    // Points to whole pixels: width 101 at scale 1.5 gives 151.5, rounded to 152.
    int w = static_cast<int>(std::lround(getContentSize().width * s));
    int h = static_cast<int>(std::lround(getContentSize().height * s));
    d->getTextureCache()->loadRequested();
    if (!r.beginCapture(w, h, clear_)) return false;
    for (auto& n : pending_) drawNodeInWorld(r, n.get());
    return true;
}

bool RenderTexture::saveToFile(const std::string& path) {
    return drawPending() && Director::getInstance()->getRenderer().endCapture(path);
}

// If drawPending fails, done is dropped uncalled and the false result is the only signal.
bool RenderTexture::saveToFile(const std::string& path, std::function<void(bool ok)> done) {
    return drawPending() && Director::getInstance()->getRenderer().endCaptureAsync(path, std::move(done));
}

bool RenderTexture::captureToFile(Node* node, const std::string& path, std::function<void(bool ok)> done) {
    begin();
    visitNode(node);
    end();
    return saveToFile(path, std::move(done));
}

} // namespace engine
