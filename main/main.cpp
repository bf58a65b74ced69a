#include "analysis/frm_coeff_disp.h"
#include "analysis/report/report_menus.h"
#include "analysis/spec_disp.h"
#include "common/app_paths.h"
#include "common/folder_lock.h"
#include "common/message_box.h"
#include "common/widgets/graphic_button.h"
#include "common/widgets/program_style.h"
#include "device/window/frm_firmware_upload.h"
#include "main/config_windows.h"
#include "main/master_control.h"
#include "main/master_hooks.h"
#include "main/master_services.h"
#include "main/program_application.h"
#include "main/section_dialogs.h"
#include "main/session_end.h"
#include "settings/config_model.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Message boxes of core code, shown as QMessageBox over the active window.
int showMessage(const std::string& prompt, int style, const std::string& title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(title.empty() ? common::AppTitle() : title));
    box.setText(QString::fromStdString(prompt));
    switch (style & 0x70) {
    case common::vbCritical: box.setIcon(QMessageBox::Critical); break;
    case common::vbQuestion: box.setIcon(QMessageBox::Question); break;
    case common::vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case common::vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (style & 0x7) {
    case common::vbOKCancel: choices = {{QMessageBox::Ok, common::vbOK}, {QMessageBox::Cancel, common::vbCancel}}; break;
    case common::vbAbortRetryIgnore:
        choices = {{QMessageBox::Abort, common::vbAbort}, {QMessageBox::Retry, common::vbRetry},
                   {QMessageBox::Ignore, common::vbIgnore}};
        break;
    case common::vbYesNoCancel:
        choices = {{QMessageBox::Yes, common::vbYes}, {QMessageBox::No, common::vbNo},
                   {QMessageBox::Cancel, common::vbCancel}};
        break;
    case common::vbYesNo: choices = {{QMessageBox::Yes, common::vbYes}, {QMessageBox::No, common::vbNo}}; break;
    case common::vbRetryCancel:
        choices = {{QMessageBox::Retry, common::vbRetry}, {QMessageBox::Cancel, common::vbCancel}};
        break;
    default: choices = {{QMessageBox::Ok, common::vbOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    const std::size_t defaultIndex = (style & common::vbDefaultButton3) ? 2 : (style & common::vbDefaultButton2) ? 1 : 0;
    if (defaultIndex < choices.size())
        box.setDefaultButton(choices[defaultIndex].button);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Choice& c : choices)
        if (c.button == pressed)
            return c.result;
    // Closed without a button: the cancelling answer of the set, else the first.
    return choices.size() > 1 ? choices.back().result : choices.front().result;
}

// The shown button of that name in any window, or none. A message box's buttons have no names:
// they go by their text ("OK", "Yes").
QWidget* shownButton(const QString& name)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QWidget* w : top->findChildren<QWidget*>(name))
            if (w->isVisible() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<common::GraphicButton*>(w)))
                return w;
        if (qobject_cast<QMessageBox*>(top))
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text().remove('&') == name)
                    return b;
    }
    return nullptr;
}

// For tests of the whole program: clicks the named buttons in turn, each once it is shown, then
// writes "clicked" to standard output. Every click comes from the event loop, so a click that
// opens a modal window leaves the next one to that window's loop.
void clickInTurn(QStringList names)
{
    QTimer::singleShot(10, qApp, [names]() mutable {
        if (names.isEmpty()) {
            std::puts("clicked");
            std::fflush(stdout);
            return;
        }
        QWidget* button = shownButton(names.front());
        if (!button) {
            clickInTurn(names);
            return;
        }
        names.removeFirst();
        clickInTurn(names);
        if (auto* graphic = qobject_cast<common::GraphicButton*>(button))
            graphic->Click();
        else
            static_cast<QAbstractButton*>(button)->click();
    });
}

// For tests of the whole program: the buttons BRIMVALEX_CLICK_WHEN_SHOWN names are clicked.
void clickWhenShown()
{
    if (const char* clicks = std::getenv("BRIMVALEX_CLICK_WHEN_SHOWN"))
        clickInTurn(QString::fromLocal8Bit(clicks).split(' ', Qt::SkipEmptyParts));
}

// The second copy ends before it has opened a port or written a file.
void tellAlreadyRunning(const common::FolderLock& lock)
{
    const std::string folder = common::programDataDir().string();
    const long pid = lock.owner().pid;
    const std::string owner = pid > 0 ? " (process " + std::to_string(pid) + ")" : "";
    std::fprintf(stderr, "brimvalex: %s is in use by another copy of the program%s; this copy ends\n", folder.c_str(),
                 owner.c_str());
    common::MsgBox(common::AppTitle() + " is already running.  Only one copy of the program can use its settings in " +
                       folder + "; this copy ends without changing them.",
                   common::vbExclamation, common::AppTitle() + " Already Running");
}

// Whether a copy still runs on the machine that wrote the lock cannot be asked from here: the
// user is told which file to remove once none does.
void tellLockedElsewhere(const common::FolderLock& lock)
{
    const std::string file = lock.file().string();
    const std::string& machine = lock.owner().host;
    const std::string process = std::to_string(lock.owner().pid);
    std::fprintf(stderr,
                 "brimvalex: %s was written by process %s on the machine %s, which may still run a copy of the "
                 "program; if none runs there, remove the file and start again; this copy ends\n",
                 file.c_str(), process.c_str(), machine.c_str());
    common::MsgBox(common::AppTitle() + " may be running on the machine " + machine + " (process " + process +
                       "): its lock " + file + " was written there, and this machine cannot tell whether that copy "
                       "still runs.  If no copy of the program runs on " + machine +
                       ", remove " + file + " and start the program again.  This copy ends without changing any file.",
                   common::vbExclamation, common::AppTitle() + " May Be Running Elsewhere");
}

// Without its lock this copy would not notice a second one, which could write its files over
// this one's: the start ends as beside a running copy.
void tellCannotLock(const common::FolderLock& lock)
{
    const std::string file = lock.file().string();
    const std::string cause = std::strerror(lock.error());
    std::fprintf(stderr,
                 "brimvalex: %s cannot be locked (%s); another copy of the program would not be noticed; this copy "
                 "ends\n",
                 file.c_str(), cause.c_str());
    common::MsgBox(common::AppTitle() + " cannot lock " + file + ": " + cause +
                       ".  Without the lock a second copy of the program could write over this copy's settings.  "
                       "Make sure this account may read the file and write its folder, then start the program "
                       "again.  This copy ends without changing any file.",
                   common::vbExclamation, common::AppTitle() + " Cannot Lock Its Folder");
}

// One copy of the program owns its data folder: a second one would write its files over the
// first's. False when this copy must end; it has said why.
bool ownDataFolder(common::FolderLock& lock)
{
    using Outcome = common::FolderLock::Outcome;
    switch (lock.acquire()) {
    case Outcome::owned: break;
    case Outcome::unlockable:
        clickWhenShown();
        tellCannotLock(lock);
        return false;
    case Outcome::running:
        clickWhenShown();
        tellAlreadyRunning(lock);
        return false;
    case Outcome::otherMachine:
        clickWhenShown();
        tellLockedElsewhere(lock);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    master::ProgramApplication app(argc, argv);
    QApplication::setStyle(new common::ProgramStyle);
    // Splash, message boxes and hidden main window must not end the program; the shut-down does.
    QApplication::setQuitOnLastWindowClosed(false);
    // Start-up timing runs without a user: its messages go to standard error.
    const char* quit = std::getenv("BRIMVALEX_QUIT_WHEN_SHOWN");
    const bool quitWhenShown = quit && std::strcmp(quit, "1") == 0;
    if (!quitWhenShown)
        common::setMessageSink(showMessage);
    // A write past a file-size limit fails with "File too large" and is told as any failed write.
    std::signal(SIGXFSZ, SIG_IGN);
    common::FolderLock folderLock(common::programDataDir() / "brimvalex.lock", "brimvalex");
    if (!ownDataFolder(folderLock))
        return 1;

    master::Hooks().firmwareUpdate = [](QWidget* owner) {
        device::FrmFirmwareUpload update(settings::Model().ComPort, owner);
        update.exec();
    };
    master::Hooks().makeSpecDisplay = [](master::MasterControl& owner) -> std::unique_ptr<master::DisplayWindow> {
        return std::make_unique<analysis::SpecDisp>(owner);
    };
    master::Hooks().openSectionDialog = master::OpenSectionDialog;
    master::Hooks().makeCoeffDisplay = [](master::MasterControl& owner) -> std::unique_ptr<master::DisplayWindow> {
        return std::make_unique<analysis::FrmCoeffDisp>(owner);
    };
    master::MasterControl window;
    // From the start: a signal during start-up ends the program once start-up is over.
    master::SessionEnd sessionEnd(window, [&app] { return app.atRest(); });
    master::InstalledServices services(window);
    master::ConfigWindows configWindows(window);
    analysis::ReportMenus reportMenus(window);
    QObject::connect(&window, &master::MasterControl::unloadedAll, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.Form_Load();
    window.show();
    // For start-up timing: leave as soon as the window has been shown, without the shut-down.
    if (quitWhenShown)
        QTimer::singleShot(0, &app, [] { std::_Exit(0); });
    clickWhenShown();
    const int code = app.run();
    // Qt's worker threads (smooth image scaling) end here rather than racing the process exit.
    QThreadPool::globalInstance()->waitForDone();
    return code;
}
