// JSON reader built on nlohmann-json's SAX interface: the text goes straight
// into Values, with a nesting limit (so neither parsing nor destruction can
// run out of stack) and range checks on numbers.
#include "engine/Json.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Counts containers open at the same time: 256 are accepted, the 257th ends the parse.
constexpr std::size_t kMaxDepth = 256;

// Receives the parser's events and assembles Values on an explicit stack. Each open array or
// object is a Frame; when it ends, close() moves it into the frame below, and the outermost one
// becomes root. A handler that returns false stops the parser.
class Builder {
public:
    using json = nlohmann::json;

    Value root;
    std::string error;

    bool null() { return add(Value()); }
    bool boolean(bool b) { return add(Value(b)); }
    bool number_integer(json::number_integer_t v) { return add(Value(static_cast<std::int64_t>(v))); }
    bool number_unsigned(json::number_unsigned_t v) {
        // 9223372036854775807 still fits; one more is refused, as the cast would turn it negative.
        if (v > static_cast<json::number_unsigned_t>(INT64_MAX)) return fail("integer out of range: " + std::to_string(v));
        return add(Value(static_cast<std::int64_t>(v)));
    }
    bool number_float(json::number_float_t v, const std::string& text) {
        // An integer literal too long for 64 bits arrives here as a double.
        if (text.find_first_of(".eE") == std::string::npos) return fail("integer out of range: " + text);
        if (!std::isfinite(v)) return fail("number out of range: " + text);
        return add(Value(static_cast<double>(v)));
    }
    bool string(std::string& s) { return add(Value(std::move(s))); }
    bool binary(json::binary_t&) { return fail("binary values are not JSON"); }
    bool start_object(std::size_t) { return open(true); }
    bool key(std::string& k) {
        // The key waits in its object's frame until the value is complete, which may be a whole
        // container built in the frames above.
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(false); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        if (error.empty()) error = ex.what();
        (void)position;
        return false;
    }

private:
    struct Frame {
        Value value;
        std::string key;
    };
    std::vector<Frame> stack_;

    bool fail(std::string why) {
        // The first reason is kept, since it is nearest to the cause.
        if (error.empty()) error = std::move(why);
        return false;
    }
    bool open(bool object) {
        if (stack_.size() >= kMaxDepth) return fail("nesting deeper than " + std::to_string(kMaxDepth));
        stack_.push_back(Frame{object ? Value(ValueMap{}) : Value(ValueVector{}), {}});
        return true;
    }
    bool close() {
        Value v = std::move(stack_.back().value);
        // Popped before add(), so that add() finds the parent on top, or an empty stack for the
        // outermost container.
        stack_.pop_back();
        return add(std::move(v));
    }
    bool add(Value v) {
        if (stack_.empty()) {
            root = std::move(v);
            return true;
        }
        Frame& top = stack_.back();
        // A repeated key overwrites the earlier value: {"a":1,"a":2} ends with a = 2.
        if (auto m = top.value.dictPtr()) {
            (*m)[top.key] = std::move(v);
        } else if (auto a = top.value.arrayPtr()) {
            a->push_back(std::move(v));
        }
        return true;
    }
};

} // namespace

JsonResult parseJson(const std::string& text) {
    JsonResult result;
    Builder builder;
    bool ok = false;
    try {
        // The last argument makes the parser refuse anything but whitespace after the first value,
        // as in "1 2".
        ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true);
    } catch (const std::exception& e) {
        ok = false;
        // An exception becomes a failed result, and a reason already recorded by the builder wins.
        if (builder.error.empty()) builder.error = e.what();
    }
    if (!ok) {
        result.error = builder.error.empty() ? "malformed JSON" : builder.error;
        return result;
    }
    result.ok = true;
    // Moved out only on success; a failed parse hands back no partly built tree.
    result.value = std::move(builder.root);
    return result;
}

} // namespace engine
