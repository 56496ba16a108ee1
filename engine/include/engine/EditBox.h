#pragma once
// A single-line text field. A tap on it starts editing (the backend is asked
// for text input); typed text arrives through Director::injectText, the back
// space through injectKey(KeyCode::Backspace) and the return key ends editing.
// The text never holds more than the maximum length in characters (UTF-8
// code points); longer input is cut.
#include <string>

#include "engine/Node.h"
#include "engine/TextureUse.h"

namespace engine {

class EditBox;
class EventListenerTouchOneByOne;
class Label;
class SpriteFrame;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox*) {}
};

class EditBox : public Node {
public:
    enum class InputMode { SingleLine, Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal };
    enum class InputFlag { InitialCapsAllCharacters, Password, Sensitive, InitialCapsWord, InitialCapsSentence };
    enum class KeyboardReturnType { Default, Done, Send, Search, Go, Next };

    // size in points; background: a sprite frame name or image file drawn as a
    // nine-slice (insets: a third of the picture on each side); "" for none.
    static EditBox* create(const Size& size, const std::string& background);
    const char* className() const override { return "EditBox"; }

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setFontName(const std::string& font);
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setFontColor(const Color3B& c);
    void setPlaceholderFontColor(const Color3B& c);
    void setPlaceholderFontSize(float size);
    // 0 or less: no limit.
    void setMaxLength(int chars);
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode m) { inputMode_ = m; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag f) { inputFlag_ = f; }
    void setReturnType(KeyboardReturnType t) { returnType_ = t; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }
    void setEnabled(bool e) { enabled_ = e; }

    // Editing, also callable directly.
    void openKeyboard();
    void closeKeyboard();
    bool isEditing() const { return editing_; }
    void insertText(const std::string& utf8);
    void deleteBackward();
    void pressReturn();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer& r, const AffineTransform& nodeToWorld, std::uint8_t opacity) override;
    void describe(NodeInfo& info) const override;
    ~EditBox() override;

protected:
    EditBox();
    void refreshLabel();
    std::string text_, placeholder_;
    std::string font_ = "Helvetica";
    float fontSize_ = 12, placeholderSize_ = 12;
    Color3B fontColor_ = Color3B::white(), placeholderColor_ = Color3B::gray();
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::SingleLine;
    InputFlag inputFlag_ = InputFlag::InitialCapsAllCharacters;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    EditBoxDelegate* delegate_ = nullptr;
    bool enabled_ = true;
    bool editing_ = false;
    std::string background_;
    RefPtr<SpriteFrame> backgroundFrame_;
    TextureUse backgroundUse_;  // held while in the running scene
    RefPtr<Label> label_;
    RefPtr<EventListenerTouchOneByOne> listener_;
};

} // namespace engine
