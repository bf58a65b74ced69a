// The end of the session: a terminate, hang-up or interrupt signal (a desktop logging out,
// systemctl, kill, Ctrl+C) closes the main window through its normal close path, so that the
// shut-down saves the setup as the close box does; the session manager's save request writes
// the settings file once no configuration is under way. Nobody is there to answer: a signal's shut-down first cancels what is
// open, and every box that the shut-down or the session save raises gets the answer of its
// close box, until the main window has unloaded or the save is over.
#pragma once

#include "device/device_comm.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <vector>

class QSocketNotifier;
class QWidget;

namespace master {

class MasterControl;

class SessionEnd : public QObject {
    Q_OBJECT

public:
    // atRest: true while nothing runs below the caller but the main event loop (closing the
    // window elsewhere would pull it from under running code).
    SessionEnd(MasterControl& window, std::function<bool()> atRest);
    // Later signals are ignored: the program is leaving anyway.
    ~SessionEnd() override;
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    bool requested() const { return requested_; }

private:
    void signalArrived();
    // One step towards the close: cancels what is modal, and closes the window once at rest.
    void step();
    // The desktop's session save: the settings file, once no configuration is under way.
    void saveSession();
    // Runs what may raise boxes (the shut-down, the session save) with every box it raises
    // answered; a dialog the user had open before stays.
    void answering(const std::function<void()>& work);

    MasterControl& window_;
    std::function<bool()> atRest_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer steps_;
    // A timer of its own: a timer does not fire again inside its own handler, and the
    // shut-down runs inside a step.
    QTimer answers_;
    QTimer savesWaiting_;  // a session save that waits for a configuration's end
    QPointer<QWidget> standing_;  // the modal window open when the work began
    std::vector<int> caught_;  // the signals whose handler is ours
    // From the first signal on nobody waits for a silent unit, also while what is open closes.
    std::optional<device::SilenceEndsTries> leaving_;
    bool requested_ = false;
    bool finished_ = false;  // the main window has unloaded
};

} // namespace master
