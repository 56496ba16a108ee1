#pragma once
// Text in a system font. The content size comes from the installed
// FontMetrics (Director::getFontMetrics): the widest line × the lines' height,
// or the dimensions where they are set (a width > 0 is also the wrap width).
#include <string>

#include "engine/FontMetrics.h"
#include "engine/Node.h"

namespace engine {

class Label : public Node {
public:
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size(0, 0),
                                       TextHAlignment hAlign = TextHAlignment::Left,
                                       TextVAlignment vAlign = TextVAlignment::Top);
    static Label* create();
    const char* className() const override { return "Label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return font_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return fontSize_; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dims_; }
    void setWidth(float width) { setDimensions(width, dims_.height); }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // The text colour (same as setColor).
    void setTextColor(const Color4B& c);
    const TextLayout& getLayout() const { return layout_; }
    std::size_t getStringNumLines() const { return layout_.lines.size(); }

    void draw(Renderer& r, const AffineTransform& nodeToWorld, std::uint8_t opacity) override;
    void describe(NodeInfo& info) const override;
    // Lays the text out again (after other font metrics were installed).
    void relayout();

protected:
    Label();
    std::string text_;
    std::string font_ = "Helvetica";
    float fontSize_ = 12;
    Size dims_;
    TextHAlignment hAlign_ = TextHAlignment::Left;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    TextLayout layout_;
};

} // namespace engine
