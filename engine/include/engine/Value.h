/*
 * Stores one of seven kinds of data in a single variant. The kind checks go through type(), while
 * the readers and lookups test the variant directly. Arrays and dictionaries hold further Values,
 * so a parsed document is one tree owned by its root. Readers that return a reference fall back to
 * shared constant objects when the kind does not match, so lookups can be chained without testing
 * each step.
 */
#pragma once
// A dynamically typed value: what property lists and JSON texts parse into.
// Every accessor is safe: asking for the wrong type gives the type's empty
// value (false, 0, "", an empty array or dictionary), never a crash.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    // The order must match the alternatives of v_, because type() casts the variant's index: index
    // 3 holds a double, so Real has to be the fourth name.
    enum class Type { Null, Bool, Integer, Real, String, Array, Dict };

    Value() = default;
    Value(bool b) : v_(b) {}
    // Without this overload an int literal would be ambiguous between bool, int64 and double.
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    // Without this overload a string literal would decay to a pointer and pick the bool
    // constructor, storing true.
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(ValueVector a) : v_(std::move(a)) {}
    Value(ValueMap m) : v_(std::move(m)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    bool asBool() const {
        if (auto p = std::get_if<bool>(&v_)) return *p;
        // Integers other than 0 read as true; a real falls through to false, even 1.5.
        if (auto p = std::get_if<std::int64_t>(&v_)) return *p != 0;
        return false;
    }
    std::int64_t asInt() const {
        if (auto p = std::get_if<std::int64_t>(&v_)) return *p;
        // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
        if (auto p = std::get_if<double>(&v_)) return static_cast<std::int64_t>(*p);
        if (auto p = std::get_if<bool>(&v_)) return *p ? 1 : 0;
        return 0;
    }
    double asDouble() const {
        if (auto p = std::get_if<double>(&v_)) return *p;
        if (auto p = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*p);
        return 0.0;
    }
    const std::string& asString() const {
        // The reference points into this Value, so it is good only until the Value is changed or
        // destroyed.
        if (auto p = std::get_if<std::string>(&v_)) return *p;
        return emptyString();
    }
    const ValueVector& asArray() const {
        if (auto p = std::get_if<ValueVector>(&v_)) return *p;
        return emptyArray();
    }
    const ValueMap& asDict() const {
        if (auto p = std::get_if<ValueMap>(&v_)) return *p;
        return emptyDict();
    }
    // Gives in-place access for editing; null when the value is of another kind.
    ValueVector* arrayPtr() { return std::get_if<ValueVector>(&v_); }
    ValueMap* dictPtr() { return std::get_if<ValueMap>(&v_); }

    // Member of a dictionary; a null value when absent or not a dictionary.
    const Value& operator[](const std::string& key) const {
        if (auto p = std::get_if<ValueMap>(&v_)) {
            // Uses find because the map's own operator[] would insert a missing key. Since a miss
            // yields a null Value, v["a"]["b"] is still null when "a" is absent.
            auto it = p->find(key);
            if (it != p->end()) return it->second;
        }
        return null();
    }
    // Element of an array; a null value when out of range or not an array.
    const Value& at(std::size_t i) const {
        if (auto p = std::get_if<ValueVector>(&v_)) {
            if (i < p->size()) return (*p)[i];
        }
        return null();
    }
    std::size_t size() const {
        if (auto p = std::get_if<ValueVector>(&v_)) return p->size();
        if (auto p = std::get_if<ValueMap>(&v_)) return p->size();
        return 0;
    }

    // The kinds must match too: Value(1) and Value(1.0) differ, while two null values are equal.
    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    static const Value& null() { static const Value v; return v; }
    static const std::string& emptyString() { static const std::string s; return s; }
    static const ValueVector& emptyArray() { static const ValueVector a; return a; }
    static const ValueMap& emptyDict() { static const ValueMap m; return m; }

    std::variant<std::monostate, bool, std::int64_t, double, std::string, ValueVector, ValueMap> v_;
};

} // namespace engine
