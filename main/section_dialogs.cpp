/*
 * Maps each SectionDialog value to its setup dialog class and opens a fresh instance modally.
 */
#include "main/section_dialogs.h"

#include "main/agc_setup.h"
#include "main/hpf_setup.h"
#include "main/limiter_setup.h"
#include "main/master_control.h"

namespace master {

std::unique_ptr<SectionSetup> NewSectionDialog(SectionDialog which, QWidget* owner)
{
    switch (which) {
    case SectionDialog::Limiter: return std::make_unique<LimiterSetup>(owner);
    case SectionDialog::InputHpf: return std::make_unique<IHPFSetup>(owner);
    case SectionDialog::OutputHpf: return std::make_unique<OHPFSetup>(owner);
    case SectionDialog::Agc: return std::make_unique<AGCSetup>(owner);
    }
    // Reached only for a value that no case lists.
    return nullptr;
}

void OpenSectionDialog(MasterControl& master, SectionDialog which)
{
    // The unique_ptr frees the dialog once exec returns, so each opening builds and loads a new
    // instance.
    std::unique_ptr<SectionSetup> dialog = NewSectionDialog(which, &master);
    dialog->Load();
    dialog->exec();
}

} // namespace master
