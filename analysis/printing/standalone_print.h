// The Print button of a display window: the printer dialog, then the page as a document of its
// own on the chosen printer; a page that did not print completely gives one "Print Error" box.
#pragma once

#include "analysis/printing/print_surface.h"

#include <functional>
#include <string>

class QWidget;

namespace analysis {

// Cancel in the dialog prints nothing and shows nothing. page prints with isStandalone True.
void PrintStandalonePage(QWidget* parent, const std::function<bool(PrintSurface&)>& page,
                         const std::string& errorText);

} // namespace analysis
