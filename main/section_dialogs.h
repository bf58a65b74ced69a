// The dialogs behind the Config buttons of the input and output sections, as the main window
// opens them: a new instance for every opening, loaded and shown modal, released when it closes.
#pragma once

#include "main/master_hooks.h"
#include "main/section_setup.h"

#include <memory>

namespace master {

std::unique_ptr<SectionSetup> NewSectionDialog(SectionDialog which, QWidget* owner);
void OpenSectionDialog(MasterControl& master, SectionDialog which);

} // namespace master
