/*
 * Turns the text of a catalogue file into the values bound to its table's INSERT. The text is cut
 * into lines, the header is dropped, each line is split into fields, and insertValues picks and
 * orders the fields for the statement kept in kInfo. Neither rows nor insertValues checks
 * anything: a short row reads as empty fields and a bad number as its leading digits or 0. A
 * caller therefore needs fileProblem to return an empty string before it relies on the rows.
 */
#include "data/CatalogueCsv.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "data/Util.h"

namespace catalogue {

namespace {
// Entries stand in the order of the Catalogue enumerators, because info uses the enumerator as the
// index. The columns named in each INSERT must match what insertValues returns in number and
// order. A restore INSERT takes the same values shifted by one place, after the row number.
const std::array<Info, 6> kInfo{{
    {Catalogue::CatKinds, "cat_kinds.csv", "cat_about",
     "INSERT INTO cat_about (cNo, name, rare, lifeSpan, satisfaction, silver_money, gold_money, eatable, "
     "eatable_time, charm_probability, stroke_like, only_items, play_like, matatabi, zukan_comment, weather) "
     "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
     16, 17, false, "cNo", nullptr},
    {Catalogue::Catnip, "matatabi.csv", "matatabi_data",
     "INSERT INTO matatabi_data (name, about, priceA, priceB, limitCount, charge) VALUES(?,?,?,?,?,?)", 6, 7, true, "no",
     "INSERT INTO matatabi_data (no, name, about, priceA, priceB, limitCount, charge) VALUES(?,?,?,?,?,?,?)"},
    {Catalogue::Food, "food.csv", "food_about",
     "INSERT INTO food_about (name, about, satisfaction, priceA, priceB) values(?,?,?,?,?)", 6, 7, true, "no",
     "INSERT INTO food_about (no, name, about, satisfaction, priceA, priceB) values(?,?,?,?,?,?)"},
    {Catalogue::Item, "item.csv", "item_about",
     "INSERT INTO item_about (name, about, satisfaction, priceA, priceB, item_type, toughness, action_type, "
     "isExpand) values(?,?,?,?,?,?,?,?,?)",
     11, 12, false, "no", nullptr},
    {Catalogue::Facility, "facility.csv", "facility_data",
     "INSERT INTO facility_data (name, about, priceA, priceB) VALUES(?,?,?,?)", 5, 6, true, "no",
     "INSERT INTO facility_data (no, name, about, priceA, priceB) VALUES(?,?,?,?,?)"},
    {Catalogue::Job, "byte.csv", "byte_data",
     "INSERT INTO byte_data (name, about, priceA, priceB, expectedValue) VALUES(?,?,?,?,?)", 5, 6, true, "no",
     "INSERT INTO byte_data (no, name, about, priceA, priceB, expectedValue) VALUES(?,?,?,?,?,?)"},
}};

bool isBlankLine(const std::string& line) {
    // The unsigned type matters: std::isspace is undefined for the negative values that UTF-8
    // bytes above 127 can have as plain char.
    for (unsigned char c : line)
        if (!std::isspace(c)) return false;
    return true;
}

// The fields insertValues reads as numbers, with the header's name of each.
struct NumberField {
    int field;
    const char* name;
};
// Must list the same fields that insertValues passes to num. One left out here would escape the
// check, and text in it would be imported as 0.
std::vector<NumberField> numberFields(Catalogue which) {
    switch (which) {
    case Catalogue::CatKinds:
        return {{0, "cNo"}, {3, "rare"}, {4, "lifeSpan"}, {5, "satisfaction"}, {6, "silver_money"},
                {7, "gold_money"}, {8, "eatable_time"}, {9, "charm_probability"}, {10, "stroke_like"},
                {13, "play_like"}};
    case Catalogue::Catnip: return {{3, "priceA"}, {4, "priceB"}, {5, "limitCount"}};
    case Catalogue::Food: return {{3, "satisfaction"}, {4, "priceA"}, {5, "priceB"}};
    case Catalogue::Item:
        return {{3, "satisfaction"}, {4, "priceA"}, {5, "priceB"}, {6, "item_type"},
                {8, "toughness"}, {9, "action_type"}, {10, "isExpand"}};
    case Catalogue::Facility: return {{3, "priceA"}, {4, "priceB"}};
    case Catalogue::Job: return {{3, "expectedValue"}, {4, "priceA"}};
    }
    return {};
}

// Why one data line cannot be imported, or "".
std::string lineProblem(Catalogue which, const std::string& line) {
    // Commas are counted because splitting gives no field for a comma at the very end. A food line
    // "1,,x,3,4,5," has six commas and passes as 7 columns with an empty last one.
    const int columns = static_cast<int>(std::count(line.begin(), line.end(), ',')) + 1;
    const Info& in = info(which);
    if (columns != in.columns)
        return std::to_string(columns) + " columns, " + std::to_string(in.columns) + " expected";
    const auto row = fields(line);
    for (const NumberField& n : numberFields(which)) {
        const std::string& f = field(row, static_cast<std::size_t>(n.field));
        if (!isNumber(f))
            return "field " + std::to_string(n.field) + " (" + n.name + ") is not a number: \"" + f + "\"";
    }
    return {};
}
} // namespace

const Info& info(Catalogue which) { return kInfo[static_cast<std::size_t>(which)]; }
const std::array<Info, 6>& all() { return kInfo; }

// With CR LF ends, "h\r\n1,a\r\n" is cut into "h", "\n1,a" and "\n"; the last is blank and
// dropped, while the second keeps its line feed.
std::vector<std::string> lines(const std::string& fileText) {
    std::vector<std::string> out;
    for (auto& line : Util::split(fileText, '\r'))
        if (!isBlankLine(line)) out.push_back(std::move(line));
    return out;
}

std::vector<std::string> fields(const std::string& line) { return Util::split(line, ','); }

std::vector<std::vector<std::string>> rows(const std::string& fileText) {
    std::vector<std::vector<std::string>> out;
    auto all = lines(fileText);
    for (std::size_t i = 1; i < all.size(); ++i) out.push_back(fields(all[i]));
    return out;
}

std::string fileProblem(Catalogue which, const std::string& fileText) {
    const auto all = lines(fileText);
    if (all.size() < 2) return "holds no data line";
    for (std::size_t i = 1; i < all.size(); ++i)
        if (std::string why = lineProblem(which, all[i]); !why.empty())
            return "line " + std::to_string(i + 1) + ": " + why;
    return {};
}

bool isNumber(const std::string& field) {
    std::size_t i = 0;
    auto space = [&] {
        while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
    };
    space();
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
    // A sign alone or an empty field ends here. "12a" gets past but fails at the end, as the scan
    // stops at 2 of 3 characters. Size is not judged: a number too large for 32 bits passes and
    // toInt saturates it.
    if (i == digits) return false;
    space();
    return i == field.size();
}

std::int32_t toInt(const std::string& field) {
    std::size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        // Capping at every digit keeps a long run of digits from overflowing. The cap is one above
        // INT_MAX so that "-2147483648" still reaches INT_MIN, while "2147483648" is brought down
        // to INT_MAX below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<std::int32_t>(value);
}

// Returns a reference into row, which must outlive its use; the static empty string gives a
// missing field something lasting to refer to.
const std::string& field(const std::vector<std::string>& row, std::size_t n) {
    static const std::string empty;
    return n < row.size() ? row[n] : empty;
}

// An empty or missing field also reads as 0 and skips the row, so only in a file that fileProblem
// accepts does a skip mean a written zero.
bool isSkipped(Catalogue which, const std::vector<std::string>& row) {
    switch (which) {
    case Catalogue::CatKinds: return toInt(field(row, 0)) == 0;
    case Catalogue::Catnip: return toInt(field(row, 5)) == 0;
    default: return false;
    }
}

// An empty result means there is nothing to insert, so the caller must not run the statement for
// that row.
std::vector<Value> insertValues(Catalogue which, const std::vector<std::string>& row) {
    if (isSkipped(which, row)) return {};
    auto text = [&](std::size_t n) { return Value(field(row, n)); };
    auto num = [&](std::size_t n) { return Value(toInt(field(row, n))); };
    switch (which) {
    // File order and column order differ here: eatable comes from field 11 ahead of eatable_time
    // from 8, and the last two are fields 16 and then 15.
    case Catalogue::CatKinds:
        // cNo, name, rare, lifeSpan, satisfaction, silver_money, gold_money, eatable,
        // eatable_time, charm_probability, stroke_like, only_items, play_like,
        // matatabi, zukan_comment, weather
        return {num(0), text(2), num(3), num(4), num(5), num(6), num(7), text(11),
                num(8), num(9), num(10), text(12), num(13), text(14), text(16), text(15)};
    case Catalogue::Catnip:
        // name, about, priceA, priceB, limitCount, charge
        return {text(2), text(6), num(3), num(4), num(5), Value(std::int32_t{0})};
    case Catalogue::Food:
        // name, about, satisfaction, priceA, priceB
        return {text(2), text(6), num(3), num(4), num(5)};
    // Field 7 is not read, so it may hold anything, yet it still counts as a column.
    case Catalogue::Item:
        // name, about, satisfaction, priceA, priceB, item_type, toughness, action_type, isExpand
        return {text(2), text(11), num(3), num(4), num(5), num(6), num(8), num(9), num(10)};
    case Catalogue::Facility:
        // name, about, priceA, priceB
        return {text(2), text(5), num(3), num(4)};
    // The file has the expected value before the price: fields 3 and 4 holding 30 and 500 give
    // priceA 500, priceB 0 and expectedValue 30.
    case Catalogue::Job:
        // name, about, priceA, priceB, expectedValue
        return {text(2), text(5), num(4), Value(std::int32_t{0}), num(3)};
    }
    return {};
}

} // namespace catalogue
