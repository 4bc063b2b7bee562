// HTML escaping of text put into a page, in an element or in a quoted
// attribute value.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Appends s to ra with & < > " ' written as &amp; &lt; &gt; &quot; &apos;
// (as the page templates' engine writes them); runs without one of them are
// copied whole.
void themThoatHtml(std::string& ra, std::string_view s);

// s escaped as above.
std::string thoatHtml(std::string_view s);

}  // namespace platform
