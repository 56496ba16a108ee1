#include "Visitors.h"

namespace qbcats {

std::vector<std::pair<std::string, artgen::Image>> drawVisitors() { return {}; }

} // namespace qbcats
