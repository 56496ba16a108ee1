/*
 * A text node that measures its text when the text, font or dimensions change, and only reads the
 * result when drawing. relayout takes the lines from Director's font metrics and sets the content
 * size from them. Alignment and colour do not affect the measuring, so their setters skip it.
 */
#include "engine/Label.h"

#include "engine/Director.h"
#include "engine/NodeInfo.h"
#include "engine/Renderer.h"

namespace engine {

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label* Label::create() {
    auto* l = new Label();
    l->relayout();
    l->autorelease();
    return l;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    auto* l = new Label();
    l->text_ = text;
    l->font_ = font.empty() ? "Helvetica" : font;
    // A size that is not positive falls back to 12 here, while setSystemFontSize ignores such a
    // value.
    l->fontSize_ = size > 0 ? size : 12;
    l->dims_ = dimensions;
    l->hAlign_ = hAlign;
    l->vAlign_ = vAlign;
    l->relayout();
    l->autorelease();
    return l;
}

void Label::relayout() {
    // The fixed width is also the wrap width, and 0 means no wrapping. With dimensions of 100 by
    // 0, text measured at 80 by 24 gives a content size of 100 by 24.
    layout_ = Director::getInstance()->getFontMetrics().layout(text_, font_, fontSize_, dims_.width);
    Size s = layout_.size;
    if (dims_.width > 0) s.width = dims_.width;
    if (dims_.height > 0) s.height = dims_.height;
    setContentSize(s);
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setSystemFontName(const std::string& font) {
    font_ = font;
    relayout();
}

void Label::setSystemFontSize(float size) {
    if (size <= 0) return;
    fontSize_ = size;
    relayout();
}

void Label::setDimensions(float width, float height) {
    dims_ = Size(width < 0 ? 0 : width, height < 0 ? 0 : height);
    relayout();
}

void Label::setAlignment(TextHAlignment h) { hAlign_ = h; }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
}

void Label::setTextColor(const Color4B& c) {
    // Alpha becomes the node's opacity, so it is multiplied with the opacity handed down by the
    // parent.
    setColor(Color3B(c.r, c.g, c.b));
    setOpacity(c.a);
}

void Label::draw(Renderer& r, const AffineTransform& nodeToWorld, std::uint8_t opacity) {
    if (layout_.lines.empty() || opacity == 0) return;
    TextDraw t;
    // Passes a pointer to the label's own layout, so a relayout must not happen while the renderer
    // still uses it.
    t.layout = &layout_;
    t.fontName = font_;
    t.fontSize = fontSize_;
    t.box = Rect(0, 0, getContentSize().width, getContentSize().height);
    t.hAlign = hAlign_;
    float free = getContentSize().height - layout_.size.height;
    t.vOffset = vAlign_ == TextVAlignment::Top ? 0 : vAlign_ == TextVAlignment::Center ? free / 2 : free;
    // In a box 40 high, text 24 high is moved by 8 when centred and by 16 at the bottom. Text
    // taller than the box gives a negative value and starts at the top instead.
    if (t.vOffset < 0) t.vOffset = 0;
    t.transform = nodeToWorld;
    t.color = Color4B(getColor(), opacity);
    r.drawText(t);
}

void Label::describe(NodeInfo& info) const {
    Node::describe(info);
    info.text = text_;
    info.font = font_;
    info.fontSize = fontSize_;
}

} // namespace engine
