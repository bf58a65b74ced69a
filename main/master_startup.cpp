// Start-up, shut-down, activation, firmware check, splash and keyboard shortcuts of the main
// window, and the connection entries of its Settings menu.
#include "main/master_control.h"

#include "common/app_paths.h"
#include "common/message_box.h"
#include "common/object_registry.h"
#include "common/widgets/control_support.h"
#include "common/widgets/form_placement.h"
#include "common/widgets/frm_debug.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "config/analyzer.h"
#include "config/link_senders.h"
#include "device/configuration_under_way.h"
#include "device/device_comm.h"
#include "device/link_state.h"
#include "main/frm_splash.h"
#include "panels/fixed/master_state.h"
#include "panels/spectral/analyzer_take_over.h"
#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/dsp_limits.h"
#include "settings/factory_defaults.h"
#include "settings/setup_file.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QGroupBox>
#include <QLayout>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace master {

namespace {

MasterControl*& masterForm()
{
    static MasterControl* form = nullptr;
    return form;
}

std::string programFile(const char* name)
{
    return (common::programDataDir() / name).string();
}

// True when not even a dangling link lies at path; false also when the folder cannot be read.
bool nothingAt(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found;
}

// Firmware versions arrive as major + minor / 100.
int versionCode(double version)
{
    return static_cast<int>(std::nearbyint(version * 100.0));
}

constexpr int FirmwareNeeded = 414;

} // namespace

MasterControl* MasterForm()
{
    return masterForm();
}

MasterControl::~MasterControl()
{
    qApp->removeEventFilter(this);
    if (masterForm() == this)
        masterForm() = nullptr;
}

void MasterControl::Form_Load()
{
    settings::LoadingSetup = -1;
    MasterState& st = State();
    st.CurrentStage = 1;
    st.CurrentEq = 1;
    st.CurrentBroadband = 1;
    masterForm() = this;
    qApp->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ShowSplash();
    st.EqLceMonitor = 0;
    QueueRefresh(false);
    adjustSize();
    common::CenterForm(this, nullptr);

    infoPicTag_ = InfoPictureCount;
    iconTag_ = "1";
    if (!tmrIcon.isActive())
        tmrIcon.start();
    LoadFilterTypeLists();
    device::Link().Connected = 0;

    settings::InitSettings();
    const std::string factory = programFile(settings::FactoryDefaultsFileName);
    std::string factoryNotWritten;
    settings::WriteMissingFactoryDefaults(factory, &factoryNotWritten);
    // What the loads have to tell waits for the start's configuration, as after File > Open.
    settings::EndedEarlyNoticesHeld endedEarly;
    std::string notReadNotice;
    std::string factoryNotice;
    std::string factoryTitle = "Unable to Load File";
    // The settings file brings back the user's description too (0: take line 2); New keeps the
    // one in memory. Without one this is the first start: nothing failed, nothing is told.
    const std::string settingsFile = programFile(settings::SettingsFileName);
    std::string why;
    if (nothingAt(settingsFile) ||
        !settings::LoadSetupFile(settings::Model(), config::Limits(), settingsFile, 1, 0, &why)) {
        notReadNotice = settings::KeepUnreadableSettingsFile(settingsFile);
        if (!notReadNotice.empty())
            notReadNotice += settings::ReasonLine(why);
        // A factory file that could not be written is not there to be read: its write says why.
        const std::string name = settings::FactoryDefaultsFileName;
        if (!factoryNotWritten.empty()) {
            factoryNotice = name + " could not be written.  The program's defaults are used." +
                            settings::ReasonLine(factoryNotWritten);
            factoryTitle = "Unable to Save File";
        } else if (!settings::LoadSetupFile(settings::Model(), config::Limits(), factory, 1, settings::LoadingSetup, &why))
            factoryNotice = name + " could not be read.  The program's defaults are used." + settings::ReasonLine(why);
        settings::Model().WorkingFolder.clear();
        config::FirstStartAnalyser(settings::Model());
    }

    if (Hooks().makeSpecDisplay)
        specDisplay_ = Hooks().makeSpecDisplay(*this);
    if (Hooks().makeCoeffDisplay)
        coeffDisplay_ = Hooks().makeCoeffDisplay(*this);
    btnSpecAnalyzer->setEnabled(specDisplay_ != nullptr);
    btnCoeffDisplay->setEnabled(coeffDisplay_ != nullptr);

    const settings::ConfigModel& m = settings::Model();
    for (int i = 0; i <= 4; ++i)
        mnuBaudSelect[i]->setChecked(i == m.BaudIndex);
    for (int n = 1; n <= 9; ++n)
        mnuComSelect[n]->setChecked(n == m.ComPort);

    if (device::InitComPort(false)) {
        CheckFirmwareVersion(true);
        device::InitComPort(true);
    }
    config::ConfigureDevice(true);
    HideSplash();
    st.DisplayMode = 0;
    settings::LoadingSetup = 0;
    tmrIcon.start();
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Once the start is over, where the user looks: standard error is not seen from a desktop.
    if (!notReadNotice.empty())
        common::MsgBox(notReadNotice, common::vbExclamation, "Unable to Load File");
    if (!factoryNotice.empty())
        common::MsgBox(factoryNotice, common::vbExclamation, factoryTitle);
    endedEarly.show();
}

void MasterControl::Form_Activate()
{
    if (!RefreshPending)
        return;
    // Cleared first: the configuration may show a message whose closing activates the window again.
    RefreshPending = false;
    config::ConfigureDevice(true);
    loadNotConfigured_.reset();
    update();
}

void MasterControl::QueueRefresh(bool refresh)
{
    RefreshPending = refresh;
    // Until the configuration the tick only polls and a session save waits: nothing of the
    // loaded setup reaches the unit or a file on the unit's old fit.
    if (!refresh)
        loadNotConfigured_.reset();
    else if (!loadNotConfigured_)
        loadNotConfigured_.emplace();
}

void MasterControl::CheckFirmwareVersion(bool check)
{
    bool needed = true;
    if (check) {
        double firmware = 0;
        double bootRom = 0;
        const bool answered = device::RequestVersion(firmware, bootRom);
        // The update window opens the port with its own serial control.
        device::DisconnectLorn(false);
        needed = !answered || versionCode(firmware) < FirmwareNeeded;
    }
    if (!needed)
        return;
    const int answer = common::MsgBox(
        "The firmware on the Brimvale unit needs to be updated.  Would you like to update it now or wait until "
        "later (you will be prompted the next time you start the Brimvale software.)  Click 'Yes' to update the "
        "firmware or 'No' to continue.",
        common::vbYesNo | common::vbInformation, "Firmware Needs Update");
    if (answer == common::vbYes) {
        EnableMainTimer(false);
        // The update holds the unit: a session save asked for meanwhile waits for its end.
        const device::ConfigurationUnderWay transfer;
        if (Hooks().firmwareUpdate)
            Hooks().firmwareUpdate(this);
        EnableMainTimer(true);
    } else {
        common::MsgBox("Some features in the Brimvale may not work propertly until the firmware is updated.",
                       common::vbInformation, "Firmware Update Postponed");
    }
}

void MasterControl::ShowSplash()
{
    SplashForm = new FrmSplash();
    SplashForm->show();
    QCoreApplication::processEvents();
}

void MasterControl::HideSplash()
{
    delete SplashForm.data();
    SplashForm = nullptr;
}

void MasterControl::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    // The program is ending: no step of it, nor a window it closes, waits for a silent unit.
    const device::SilenceEndsTries leaving;
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The configuration window's way out may send what it shows (bands not built yet): it goes
    // first, while the port is still open.
    if (Hooks().closeConfigWindow)
        Hooks().closeConfigWindow(*this);
    SendPendingChanges();
    std::string why;
    const bool saved = SaveSettingsFile(&why);
    device::DisconnectLorn(false);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Before the window goes; at the end of a session standard error has it.
    if (!saved && !unattended_)
        common::MsgBox(std::string(settings::SettingsFileName) + " could not be saved in " +
                           common::programDataDir().string() + ": " + why + ".  The settings of this session are lost.",
                       common::vbExclamation, "Unable to Save File");
    ShutDownForms();
}

bool MasterControl::SaveSettingsFile(std::string* why)
{
    // The program is ending (or the desktop saving its session): nobody waits on a unit that
    // has stopped answering.
    const device::SilenceEndsTries endingSave;
    // A spectral window open meanwhile has only borrowed the analyser settings.
    const panels::UsersAnalyzerSettingsInPlace users;
    return settings::SaveSetupFile(settings::Model(), programFile(settings::SettingsFileName), 0, why);
}

void MasterControl::SendPendingChanges()
{
    // A configuration half built sends nothing; its own end sends what is pending.
    if (!device::Link().Connected || config::RefreshCountdown() == 0 || device::ConfigurationIsUnderWay())
        return;
    const device::SilenceEndsTries leaving;
    config::SendDeviceConfig(config::smChanges);
}

void MasterControl::ShutDownForms()
{
    pollEnabled_ = false;
    tmrBargraph.stop();
    tmrIcon.stop();
    specDisplay_.reset();
    coeffDisplay_.reset();
    HideSplash();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
    // The window's own controls go with it; what the log then lists outlived the program's windows.
    delete takeCentralWidget();
    qApp->removeEventFilter(this);
    masterForm() = nullptr;
    // A closed window deletes itself on the event loop's next turn: the log lists what outlived it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    common::writeObjectLog(common::programDataDir());
    emit unloadedAll();
}

void MasterControl::mnuExit_Click()
{
    close();
}

void MasterControl::CloseUnattended()
{
    unattended_ = true;
    close();
}

void MasterControl::closeEvent(QCloseEvent* event)
{
    // From the first step to the last nobody waits for a silent unit: the commit and every
    // window that closes may send.
    const device::SilenceEndsTries leaving;
    // The shut-down saves what the boxes show.
    common::CommitPendingEdits();
    Form_Unload();
    event->accept();
}

bool MasterControl::event(QEvent* event)
{
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate && !unloaded_)
        Form_Activate();
    return handled;
}

void MasterControl::Form_KeyDown(int keyCode, int shift)
{
    constexpr int AltMask = 4;
    if (shift != AltMask)
        return;
    switch (keyCode) {
    case 'A': btnAdaptEnabled->Click(); break;
    case 'C': btnClearAll->Click(); break;
    case 'E': btnCoeffDisplay->Click(); break;
    case 'G': btnAgc->Click(); break;
    case 'I': btnIhpf->Click(); break;
    case 'L': btnLimiter->Click(); break;
    case 'O': btnOhpf->Click(); break;
    case 'P': btnProcEnabled->Click(); break;
    case 'S': btnSpecAnalyzer->Click(); break;
    case 'D': {
        common::FrmDebug debug(this);
        debug.exec();
        break;
    }
    case 'U':
        if (++UpdateKeyCount >= 2) {
            mnuDisconnect_Click();
            CheckFirmwareVersion(false);
            UpdateKeyCount = 0;
            mnuConnect_Click();
        }
        break;
    default: break;
    }
}

bool MasterControl::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // The window sees every key before the focused control.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this || unloaded_)
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool repeat = keyRepeat_.repeats(*key);
        if (event->type() != QEvent::KeyPress || key->modifiers() != Qt::AltModifier)
            break;
        // Only the window's own letters: the others stay the menus' access keys.
        const int code = common::keyCode(*key);
        if (code <= 0 || !std::strchr("ACDEGILOPSU", code))
            break;
        // A held shortcut acts once, however long it is held.
        if (repeat)
            return true;
        // These keys are commands too: they act on what the boxes show.
        common::CommitPendingEdits();
        Form_KeyDown(code, common::shiftCode(key->modifiers()));
        return true;
    }
    case QEvent::MouseButtonPress:
        if (watched == Image2)
            Image2_Click();
        else if (watched == Image3)
            Image3_Click();
        if (watched == fraInput) {
            // A click on the frame commits a pending level entry.
            btnLimiter->setFocus();
            if (QWidget* f = QApplication::focusWidget(); f != btnLimiter)
                for (int i = 0; i <= 1; ++i)
                    if (f == txtGain[i])
                        txtGain[i]->commitEdit();
        }
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MasterControl::mnuConnect_Click()
{
    device::InitComPort(true);
    config::ConfigureDevice(true);
}

void MasterControl::mnuDisconnect_Click()
{
    SendPendingChanges();
    device::DisconnectLorn(true);
}

void MasterControl::mnuComSelect_Click(int n)
{
    if (device::Link().Connected) {
        const int answer = common::MsgBox(
            "Changing the COM Port will disconnect the current session.  To connect using the new COM Port setting "
            "use the 'Connect to " + common::AppTitle() + "' menu option under the 'Settings' menu.",
            common::vbOKCancel, "COM Port Change");
        if (answer == common::vbCancel) {
            for (int k = 1; k <= 9; ++k)
                mnuComSelect[k]->setChecked(k == settings::Model().ComPort);
            return;
        }
        SendPendingChanges();
        device::DisconnectLorn(true);
    }
    settings::Model().ComPort = static_cast<int16_t>(n);
    for (int k = 1; k <= 9; ++k)
        mnuComSelect[k]->setChecked(k == n);
}

void MasterControl::mnuBaudSelect_Click(int n)
{
    if (device::Link().Connected) {
        const int answer = common::MsgBox(
            "Changing the Baud Rate will disconnect the current session.  To connect using the new Baud Rate "
            "setting use the 'Connect to " + common::AppTitle() + "' menu option under the 'Settings' menu.",
            common::vbOKCancel, "Baud Rate Change");
        if (answer == common::vbCancel) {
            for (int k = 0; k <= 4; ++k)
                mnuBaudSelect[k]->setChecked(k == settings::Model().BaudIndex);
            return;
        }
        SendPendingChanges();
        device::DisconnectLorn(true);
    }
    for (int k = 0; k <= 4; ++k)
        mnuBaudSelect[k]->setChecked(k == n);
    settings::Model().BaudIndex = static_cast<int16_t>(n);
}

} // namespace master
