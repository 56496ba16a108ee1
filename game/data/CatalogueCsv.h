#pragma once
// The catalogue files and how the import reads them. This is the single
// definition of the rules: the importer (Util) and the content validator both
// call these functions, so what a check accepts is exactly what the game
// imports.
//
// File format:
//  * UTF-8. Lines are separated by carriage returns (CR, 13). A line feed
//    after a CR stays at the start of the next line's field 0, which the
//    import either ignores or reads as a number. A file with LF-only line
//    ends is therefore one single (header) line and imports nothing.
//  * A line that is blank once line feeds and white space are removed is no
//    line at all (this drops the "\n" left behind by a final CR LF).
//  * The first remaining line is the header and is never imported.
//  * Each data line is split at every comma (no quoting): two commas in a
//    row give an empty field, a comma at the very end adds no field.
//  * Every data line has the file's number of columns (commas + 1, so a
//    comma at the very end stands for an empty last column), and every field
//    read as a number holds one: white space, an optional sign, at least one
//    digit, white space. A file with a line that breaks either rule is
//    malformed and imports nothing: reading such a line (an empty name, a
//    price of 0) or dropping it would give the rows after it other numbers.
//  * Numbers are read like atoi: leading white space, optional sign, digits
//    up to the first non-digit. Values beyond the 32-bit range saturate.
//  * Rows skipped on purpose: cat kinds whose field 0 reads 0, catnip rows
//    whose field 5 (limitCount) reads 0. They consume no number.
//
// Numbering: every catalogue entry but a cat kind is identified by its row
// number, assigned in import order from 1, so lines must keep their order.
//
// A file without a single data line (missing, empty, unreadable, or LF line
// ends) is a broken file, as is a malformed one: its import fails.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace catalogue {

enum class Catalogue { CatKinds, Catnip, Food, Item, Facility, Job };

struct Info {
    Catalogue id;
    const char* fileName;   // resource file, e.g. "cat_kinds.csv"
    const char* table;      // target table
    const char* insertSql;  // the row's INSERT, one '?' per bound value
    int highestField;       // highest field number the mapping reads
    int columns;            // columns of every line of the file
    bool importOnce;        // imported only into an empty table
    // Putting missing rows back: the column that identifies a row ("cNo"
    // for cat kinds, else the row number "no"), and for the tables imported
    // once, the INSERT that puts a row at its number (bound first).
    const char* identity;
    const char* restoreSql;
};

const Info& info(Catalogue which);
const std::array<Info, 6>& all();

// The lines of a file as the import sees them: split at CR, blank lines
// dropped. Element 0 (when present) is the header.
std::vector<std::string> lines(const std::string& fileText);
// The fields of one line: split at commas.
std::vector<std::string> fields(const std::string& line);
// The data rows of a file (header removed), each as its field list. This is
// exactly what the import passes to the row operations, in order.
std::vector<std::vector<std::string>> rows(const std::string& fileText);

// What keeps a catalogue file from being imported: "" when nothing does,
// else the reason ("holds no data line", "line 5: 6 columns, 7 expected",
// "line 5: field 4 (priceA) is not a number: \"ten\"").
std::string fileProblem(Catalogue which, const std::string& fileText);

// Whether a field holds a number as the import reads them (see above).
bool isNumber(const std::string& field);
// atoi-style number of a field (see above).
std::int32_t toInt(const std::string& field);
// Field n, or "" when the line is shorter.
const std::string& field(const std::vector<std::string>& row, std::size_t n);

// Whether the import skips this row on purpose.
bool isSkipped(Catalogue which, const std::vector<std::string>& row);

// A value bound to the INSERT: a 32-bit integer or a text.
using Value = std::variant<std::int32_t, std::string>;
// The values bound to info(which).insertSql for this row, in statement
// order; empty when the row is skipped.
std::vector<Value> insertValues(Catalogue which, const std::vector<std::string>& row);

} // namespace catalogue
