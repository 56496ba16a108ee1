#pragma once
// The web pages the game opens in the browser.
#include <string>

namespace qbserver {

// The full HTML of "rule.php", "policy.php", "support.php" or "credit.php";
// empty for any other name.
std::string pageHtml(const std::string& name);

} // namespace qbserver
