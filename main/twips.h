// Places of the main window's controls, in twips.
#pragma once

#include "common/widgets/twips.h"

#include <string_view>

namespace master {

using common::twipsToPixels;

// One control's place in its parent, in twips.
struct TwipsPlace {
    std::string_view name;
    int left, top, width, height;

    QRect pixels() const
    {
        return common::twipsRect(left, top, width, height);
    }
};

} // namespace master
