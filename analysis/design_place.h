// A control's place at a display window's load size, in twips.
#pragma once

namespace analysis {

struct DesignPlace {
    int left, top, width, height;
};

} // namespace analysis
