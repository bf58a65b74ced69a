// A desktop editor may put a UTF-8 byte-order mark before the first line of a text file the user
// edits. Header-only: the support library reads the ports file too.
#pragma once

#include <string_view>

namespace common {

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Drops a leading mark from text; true when there was one. A mark further on is text.
inline bool dropByteOrderMark(std::string_view& text)
{
    if (!text.starts_with(Utf8ByteOrderMark))
        return false;
    text.remove_prefix(Utf8ByteOrderMark.size());
    return true;
}

} // namespace common
