#pragma once
// Reading a row of Util's getters by column. A row that is shorter than its
// layout (an unknown number, a short catalogue line) reads 0 or "" for the
// missing columns, never past its end.
#include <cstddef>
#include <cstdlib>
#include <string>

#include "data/Util.h"

namespace row {

inline int integer(const Util::Row& r, std::size_t column) {
    return column < r.size() ? std::atoi(r[column].c_str()) : 0;
}

inline std::string text(const Util::Row& r, std::size_t column) {
    return column < r.size() ? r[column] : std::string();
}

} // namespace row
