#pragma once

#include <cstddef>
#include <string_view>

namespace storage {

// Whether PostgreSQL's parse tree of `sql` stays within `limit` levels, told
// from the text alone with PostgreSQL's own rules for literals, quoted names
// and comments. libpg_query and the guard recurse once per level, so a
// statement that could be deeper is refused before it is parsed. The bound
// is generous (every token of an operator chain counts as a level); lists
// (commas, and, or, the arms of case) do not add up. Stops reading as soon
// as the bound is passed, so its cost never depends on how deep the text is.
bool postgresDepthWithin(std::string_view sql, std::size_t limit);

} // namespace storage
