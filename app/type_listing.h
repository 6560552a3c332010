#pragma once
#include <ostream>

namespace peel::app {

// `peelrun types`: every registered type by the name scene files use, with
// its fields (type, default, attributes), events, properties and operations.
// The Markdown form is docs/components.md; the JSON form is for tools.
void writeTypeListing(std::ostream& out, bool json);

} // namespace peel::app
