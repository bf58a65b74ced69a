/*
 * Builds control-array names such as "optRelease(2)" and reads an option button's caption only
 * after checking its index against lo..hi.
 */
#include "analysis/report/report_windows.h"

#include "common/number_text.h"

namespace analysis {

std::string ArrayName(const std::string& name, long index)
{
    return name + "(" + common::formatInteger(index) + ")";
}

std::string OptionCaption(ControlReader& window, const std::string& name, long index, long lo, long hi)
{
    if (index < lo || index > hi)
        throw ReportReadError(name + ": no option " + common::formatInteger(index));
    return window.Text(ArrayName(name, index));
}

} // namespace analysis
