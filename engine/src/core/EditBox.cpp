/*
 * A single-line text field that mirrors its text into a child label and draws a nine-slice
 * background. A touch released inside it starts editing and makes it the Director's text input
 * target; the Director then passes typed text, backspace and enter to it until closeKeyboard()
 * gives the target up. The delegate hears of edits made through that input, while setText()
 * changes the text without telling it. Leaving the scene ends editing, removes the touch listener
 * and ends the use of the background texture.
 */
#include "engine/EditBox.h"

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/FontMetrics.h"
#include "engine/Label.h"
#include "engine/NodeInfo.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace engine {

EditBox::EditBox() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

EditBox::~EditBox() {
    // Keeps the Director from pointing at a freed box. Unlike closeKeyboard(), this calls no
    // delegate.
    if (Director::getInstance()->getTextInputTarget() == this) Director::getInstance()->setTextInputTarget(nullptr);
}

EditBox* EditBox::create(const Size& size, const std::string& background) {
    auto* e = new EditBox();
    // The caller must retain the box or add it to a parent before the pool is next drained, or it
    // is freed.
    e->autorelease();
    e->setContentSize(size);
    e->background_ = background;
    if (!background.empty()) {
        // A sprite frame of that name, else an image file; missing: no background.
        SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(background);
        if (!f) {
            if (Texture* t = Director::getInstance()->getTextureCache()->addImage(background))
                f = SpriteFrame::create(t, Rect(0, 0, float(t->pixelsWide()), float(t->pixelsHigh())));
        }
        e->backgroundFrame_ = f;
    }
    e->label_ = RefPtr<Label>(Label::createWithSystemFont("", e->font_, e->fontSize_));
    e->label_->setAnchorPoint(Vec2(0, 0.5f));
    e->label_->setPosition(4, size.height / 2);
    e->addChild(e->label_.get(), 1);
    e->refreshLabel();
    return e;
}

void EditBox::refreshLabel() {
    // There is no label until create() has made one.
    if (!label_) return;
    const bool showPlaceholder = text_.empty();
    std::string shown = text_;
    // One asterisk per character, not per byte: a two-byte letter shows as one. The placeholder is
    // never masked.
    if (inputFlag_ == InputFlag::Password) shown = std::string(utf8Length(text_), '*');
    label_->setString(showPlaceholder ? placeholder_ : shown);
    label_->setSystemFontName(font_);
    label_->setSystemFontSize(showPlaceholder ? placeholderSize_ : fontSize_);
    label_->setColor(showPlaceholder ? placeholderColor_ : fontColor_);
    label_->setPosition(4, getContentSize().height / 2);
}

void EditBox::setText(const std::string& text) {
    std::string t = text;
    // Single line: a line break ends the text.
    if (auto nl = t.find_first_of("\r\n"); nl != std::string::npos) t.resize(nl);
    // A limit of 0 or less means none. With a limit of 3, "hello" becomes "hel".
    if (maxLength_ > 0 && utf8Length(t) > static_cast<std::size_t>(maxLength_))
        t = utf8Prefix(t, static_cast<std::size_t>(maxLength_));
    if (t == text_) return;
    text_ = t;
    refreshLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}
void EditBox::setFontName(const std::string& font) {
    font_ = font;
    refreshLabel();
}
void EditBox::setFontSize(float size) {
    if (size > 0) fontSize_ = size;
    refreshLabel();
}
void EditBox::setFontColor(const Color3B& c) {
    fontColor_ = c;
    refreshLabel();
}
void EditBox::setPlaceholderFontColor(const Color3B& c) {
    placeholderColor_ = c;
    refreshLabel();
}
void EditBox::setPlaceholderFontSize(float size) {
    if (size > 0) placeholderSize_ = size;
    refreshLabel();
}
void EditBox::setMaxLength(int chars) {
    maxLength_ = chars;
    // Setting the same text again cuts it to the new limit.
    setText(text_);
}

void EditBox::openKeyboard() {
    if (editing_ || !enabled_) return;
    Director* d = Director::getInstance();
    // The other box closes first, so its delegate hears the end of editing before this one's hears
    // the beginning.
    if (EditBox* other = d->getTextInputTarget(); other && other != this) other->closeKeyboard();
    editing_ = true;
    d->setTextInputTarget(this);
    // Called last, when the state is complete, so the delegate may close the keyboard again from
    // here.
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() {
    if (!editing_) return;
    // Cleared before the delegate runs, so a nested closeKeyboard() returns at once instead of
    // reporting the end twice.
    editing_ = false;
    Director* d = Director::getInstance();
    if (d->getTextInputTarget() == this) d->setTextInputTarget(nullptr);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::insertText(const std::string& utf8) {
    if (!editing_) return;
    std::string add = utf8;
    bool ret = false;
    // A line break acts as the return key and drops what follows it: "c\nd" typed after "ab" gives
    // "abc", then a return.
    if (auto nl = add.find_first_of("\r\n"); nl != std::string::npos) {
        add.resize(nl);
        ret = true;
    }
    std::string before = text_;
    setText(text_ + add);
    // Typing into a full box changes nothing and is not reported.
    if (text_ != before && delegate_) delegate_->editBoxTextChanged(this, text_);
    if (ret) pressReturn();
}

void EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    std::size_t n = utf8Length(text_);
    // Removes a whole character, however many bytes it has. Shortening cannot break the length
    // limit, so setText() is not needed.
    text_ = utf8Prefix(text_, n - 1);
    refreshLabel();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::pressReturn() {
    if (!editing_) return;
    // The delegate may release the box, and closeKeyboard() still needs it afterwards.
    RefPtr<Node> self(this);
    if (delegate_) delegate_->editBoxReturn(this);
    closeKeyboard();
}

void EditBox::onEnter() {
    Node::onEnter();
    // Taken on entering the scene, so the background is loaded before the next drawn frame.
    backgroundUse_.set(backgroundFrame_ ? backgroundFrame_->getTexture() : nullptr);
    if (listener_ && listener_->isRegistered()) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    // The callbacks hold a plain pointer to the box, so onExit() has to remove the listener.
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        Rect r = getNodeToWorldTransform().apply(Rect(0, 0, getContentSize().width, getContentSize().height));
        // A disabled box does not claim the touch, which leaves it to others.
        if (r.containsPoint(t->getLocation())) return enabled_;
        // A touch elsewhere ends editing but is not claimed.
        closeKeyboard();
        return false;
    };
    listener_->onTouchEnded = [this](Touch* t, Event*) {
        Rect r = getNodeToWorldTransform().apply(Rect(0, 0, getContentSize().width, getContentSize().height));
        // Sliding off the box before lifting the finger does not start editing.
        if (r.containsPoint(t->getLocation())) openKeyboard();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void EditBox::onExit() {
    closeKeyboard();
    if (listener_) Director::getInstance()->getEventDispatcher()->removeEventListener(listener_.get());
    listener_.reset();
    Node::onExit();
    backgroundUse_.set(nullptr);
}

void EditBox::cleanup() {
    // Does nothing if onExit() has already ended editing.
    closeKeyboard();
    Node::cleanup();
}

void EditBox::draw(Renderer& r, const AffineTransform& nodeToWorld, std::uint8_t opacity) {
    SpriteFrame* f = backgroundFrame_.get();
    if (!f || opacity == 0) return;
    NineSliceDraw n;
    n.texture = f->getTexture();
    n.source = f->getRectInPixels();
    n.rotated = f->isRotated();
    // Each border takes a third of the picture: a 90x60 source keeps 30 pixels left and right and
    // 20 above and below, and the 30x20 middle stretches.
    n.insetLeft = n.insetRight = n.source.size.width / 3;
    n.insetTop = n.insetBottom = n.source.size.height / 3;
    n.dest = Rect(0, 0, getContentSize().width, getContentSize().height);
    n.transform = nodeToWorld;
    n.color = Color4B(getColor(), opacity);
    r.drawNineSlice(n);
}

void EditBox::describe(NodeInfo& info) const {
    Node::describe(info);
    info.text = text_;
    info.font = font_;
    info.fontSize = fontSize_;
    // The name asked for, even when no picture was found for it.
    info.picture = background_;
    info.enabled = enabled_;
}

} // namespace engine
