#pragma once
// An offscreen picture of part of the scene, saved as a PNG file: the
// capture of the yard and the album pictures.
//   auto rt = RenderTexture::create(320, 568);
//   rt->begin(); node->visit(...) via rt->visitNode(node); rt->end();
//   rt->saveToFile(path);
#include <functional>
#include <string>

#include "engine/Node.h"

namespace engine {

class RenderTexture : public Node {
public:
    // Size in points; the image is size × content scale pixels.
    static RenderTexture* create(int widthPoints, int heightPoints);
    const char* className() const override { return "RenderTexture"; }
    void setClearColor(const Color4B& c) { clear_ = c; }
    // Draws node (with its children, at its place in world space) into the
    // picture and writes it to path (a full path). False when that failed.
    bool captureToFile(Node* node, const std::string& path);
    // The classic form: begin(), visitNode(node) for any number of nodes,
    // end(), saveToFile(path). The file is written by saveToFile.
    void begin();
    void visitNode(Node* node);
    void end();
    bool saveToFile(const std::string& path);
    // Takes the picture now and writes the file off the frame; done(ok) runs
    // on the main thread when it is written. False when nothing was taken.
    bool saveToFile(const std::string& path, std::function<void(bool ok)> done);
    bool captureToFile(Node* node, const std::string& path, std::function<void(bool ok)> done);

protected:
    RenderTexture() = default;
    bool drawPending();
    Color4B clear_{0, 0, 0, 0};
    std::vector<RefPtr<Node>> pending_;
    bool open_ = false;
};

// Draws a node with its subtree as it would be drawn in the running scene
// (its ancestors' transforms applied).
void drawNodeInWorld(Renderer& r, Node* node);

} // namespace engine
