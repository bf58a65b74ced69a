// The main window's File, Stand-Alone, Report-Generator and Help menus, and its logos. (The
// connection entries of the Settings menu are with the start-up.)
#include "main/master_control.h"

#include "common/message_box.h"
#include "common/number_text.h"
#include "config/analyzer.h"
#include "config/link_senders.h"
#include "device/device_comm.h"
#include "main/app_version.h"
#include "main/aux_ctl.h"
#include "main/description.h"
#include "main/frm_working_folder.h"
#include "main/help_viewer.h"
#include "main/open_with_shell.h"
#include "panels/fixed/master_state.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/dialogs/setup_dialogs.h"
#include "settings/dsp_limits.h"
#include "settings/setup_file.h"


namespace master {

void MasterControl::mnuNew_Click()
{
    const int answer = common::MsgBox(
        "Make sure you have saved your current configuration before creating a new setup.\nSetup Recall may "
        "require 60 seconds to complete. Do you still wish to create a new setup?",
        common::vbYesNo, "Create New Setup");
    if (answer != common::vbYes)
        return;
    settings::LoadingSetup = -1;
    // A cut file is told once the new setup is configured.
    settings::EndedEarlyNoticesHeld notices;
    // The connection settings and the working folder stay; without the factory file the
    // defaults are the new setup.
    settings::ConfigModel& m = settings::Model();
    const std::string factory = settings::factoryDefaultsPath();
    std::string why;
    const bool factoryRead = settings::LoadSetupFile(m, config::Limits(), factory, 0, settings::LoadingSetup, &why);
    if (!factoryRead) {
        m = std::move(*settings::FreshModelFor(m, config::Limits(), 0));
        settings::ValidateSettings(m);
    }
    // A new setup shows the analyser as a first start does.
    config::FirstStartAnalyser(m);
    setWindowTitle(QString::fromStdString(common::AppTitle() + " Master Control Panel"));
    config::ConfigureDevice(true);
    settings::LoadingSetup = 0;
    // Told once the new setup is configured, as a cut file is.
    if (!factoryRead)
        common::MsgBox(std::string(settings::FactoryDefaultsFileName) +
                           " could not be read.  The program's defaults are used for the new setup.\n" +
                           settings::LoadFailureLine(why),
                       common::vbOKOnly | common::vbExclamation, "Unable to Load File");
    notices.show();
}

void MasterControl::mnuSave_Click()
{
    settings::dialogs::StoSet dialog(this);
    dialog.exec();
}

void MasterControl::mnuOpen_Click()
{
    // A pending entry in a level box is committed first.
    btnProcEnabled->setFocus();
    QueueRefresh(false);
    settings::EndedEarlyNoticesHeld notices;
    {
        settings::dialogs::RecSet dialog(this);
        dialog.exec();
    }
    // The main window is active again: a loaded setup gets its full configuration now, and
    // then what its file lacked is told.
    Form_Activate();
    notices.show();
}

void MasterControl::mnuViewDescription_Click()
{
    Description dialog(this);
    dialog.exec();
}

void MasterControl::mnuWorkingFolder_Click()
{
    FrmWorkingFolder dialog(this);
    dialog.exec();
}

void MasterControl::mnuMemorySelect_Click(int index)
{
    State().StandAloneMemory = static_cast<int16_t>(index);
    AuxCtl dialog(this);
    dialog.exec();
}

void MasterControl::mnuPrintScreen_Click()
{
    common::MsgBox("Windows does not allow the user to print screens directly to the printer using the PrintScreen "
                   "button.  Instead, bitmap images of screens are copied to the Clipboard memory.  Press "
                   "PrintScreen to copy the entire screen, or press Alt+PrintScreen to copy only the currently "
                   "highlighted window to the Clipboard.  To print the clipboard contents, load your favorite Word "
                   "processing software, then (press Ctrl+V) to paste the Clipboard contents into the editor "
                   "screen.  Enter additional text if desired, then select 'Print' from the Write 'File' menu to "
                   "generate a hardcopy printout.",
                   common::vbInformation, "How To Print Screens");
}

void MasterControl::mnuHelpContents_Click()
{
    ShowHelp(HelpContextOverview);
}

void MasterControl::mnuFastStart_Click()
{
    ShowHelp(HelpContextFastStart);
}

void MasterControl::mnuWebPage_Click()
{
    OpenWithShell(AppMakerUrl);
}

void MasterControl::Image2_Click()
{
    OpenWithShell(AppMakerUrl);
}

void MasterControl::Image3_Click()
{
    OpenWithShell(AppMakerUrl);
}

void MasterControl::mnuAbout_Click()
{
    std::string firmware = "Unknown";
    std::string bootRom = "Unknown";
    double firmwareVersion = 0;
    double bootVersion = 0;
    if (device::RequestVersion(firmwareVersion, bootVersion)) {
        firmware = common::formatFixed(firmwareVersion, 2);
        bootRom = common::formatFixed(bootVersion, 2);
    }
    const std::string caption = windowTitle().toStdString();
    common::MsgBox(caption + " Version " + std::to_string(AppMajor) + "." + std::to_string(AppMinor) + "." +
                       std::to_string(AppRevision) + "\n" + AppLegalNotice + "\nFirmware Version: " + firmware +
                       "\nBoot ROM Version: " + bootRom,
                   common::vbInformation, "About " + caption);
}

} // namespace master
