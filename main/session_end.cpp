#include "main/session_end.h"

#include "common/widgets/numeric_box.h"
#include "device/configuration_under_way.h"
#include "main/master_control.h"

#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace master {

namespace {

constexpr int EndSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int StepMs = 10;

// The self-pipe: the handler only writes a byte, the event loop reads it. It lives as long as the
// process, so that a handler running late never writes to a closed descriptor.
struct WakePipe {
    int read = -1;
    int write = -1;
};

const WakePipe& wakePipe()
{
    static const WakePipe pipe = [] {
        int fds[2];
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
            std::fprintf(stderr, "brimvalex: no pipe for the end of session: %s\n", std::strerror(errno));
            return WakePipe{};
        }
        return WakePipe{fds[0], fds[1]};
    }();
    return pipe;
}

void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(wakePipe().write, &byte, 1);
    errno = saved;
}

// Closes a modal window as its close box does; a dialog that refuses is rejected (its Cancel).
void cancel(QWidget& modal)
{
    if (modal.close())
        return;
    if (auto* dialog = qobject_cast<QDialog*>(&modal))
        dialog->reject();
}

// Closes what waits for the user, one window at a time; false when nothing does.
bool cancelWhatWaits()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return true;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        cancel(*modal);
        return true;
    }
    return false;
}

} // namespace

SessionEnd::SessionEnd(MasterControl& window, std::function<bool()> atRest)
    : window_(window), atRest_(std::move(atRest))
{
    steps_.setInterval(StepMs);
    connect(&steps_, &QTimer::timeout, this, &SessionEnd::step);
    answers_.setInterval(StepMs);
    connect(&answers_, &QTimer::timeout, this, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != standing_)
            cancel(*modal);
    });
    // A save asked for while a configuration or transfer is under way waits for its end, as the
    // close of a signal waits for the event loop's rest.
    savesWaiting_.setInterval(StepMs);
    connect(&savesWaiting_, &QTimer::timeout, this, &SessionEnd::saveSession);
    connect(&window_, &MasterControl::unloadedAll, this, [this] { finished_ = true; });
#ifndef QT_NO_SESSIONMANAGER
    // A desktop that saves its session gets the current setup, as the boxes show it, the program
    // going on.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { saveSession(); });
#endif
    const WakePipe& pipe = wakePipe();
    if (pipe.read < 0)
        return;
    notifier_ = new QSocketNotifier(pipe.read, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionEnd::signalArrived);
    for (int signal : EndSignals) {
        struct sigaction previous {};
        ::sigaction(signal, nullptr, &previous);
        // Started with the signal ignored (nohup, a background job): it stays ignored.
        if (previous.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onEndSignal;
        ::sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        if (::sigaction(signal, &action, nullptr) == 0)
            caught_.push_back(signal);
    }
}

SessionEnd::~SessionEnd()
{
    for (int signal : caught_)
        std::signal(signal, SIG_IGN);
}

void SessionEnd::signalArrived()
{
    char bytes[16];
    while (::read(wakePipe().read, bytes, sizeof bytes) > 0) {
    }
    // A further signal only takes a step again: the close waits until the event loop is at rest,
    // so it never runs twice.
    requested_ = true;
    if (!leaving_)
        leaving_.emplace();
    steps_.start();
    step();
}

void SessionEnd::step()
{
    if (finished_) {
        steps_.stop();
        return;
    }
    // The shut-down asks nothing, so nothing may stay open that waits for the user; what the
    // closing brings up next is closed on a later step.
    if (cancelWhatWaits())
        return;
    // A shut-down already under way (a close box clicked before the signal) is left to end.
    if (window_.unloaded() || !atRest_())
        return;
    steps_.stop();
    answering([this] { window_.CloseUnattended(); });
}

void SessionEnd::saveSession()
{
    if (device::ConfigurationIsUnderWay()) {
        savesWaiting_.start();
        return;
    }
    savesWaiting_.stop();
    if (!window_.unloaded())
        answering([this] {
            // The desktop is ending its session: a commit that sends waits on no silent unit.
            const device::SilenceEndsTries ending;
            common::CommitPendingEdits();
            window_.SaveSettingsFile();
        });
}

void SessionEnd::answering(const std::function<void()>& work)
{
    const bool outer = !answers_.isActive();
    if (outer)
        standing_ = QApplication::activeModalWidget();
    answers_.start();
    work();
    if (outer) {
        answers_.stop();
        standing_ = nullptr;
    }
}

} // namespace master
