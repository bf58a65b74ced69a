// How the windows look while the link waits long for the unit: the busy cursor, no open menu or
// list, and windows that keep painting. Only paint-type events run meanwhile: timers are held
// back and the user's input waits, so nothing can start another exchange on the link. The input
// is delivered once the wait is over, in the order it came, to where it was meant. A window's
// close asked for meanwhile (its close box, the window manager's Alt+F4, File > Exit) is kept and
// carried out once the wait is over and nothing runs below the event loop.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace master {

class LinkBusyLook : public QObject {
public:
    // gone runs each time the look goes.
    explicit LinkBusyLook(std::function<void()> gone = {});
    ~LinkBusyLook() override;

    // Called again and again while the link waits; the first call sets the busy look up.
    void busy();
    // The wait is over: the look goes when the event loop next runs, unless another wait of the
    // same exchange comes first.
    void ended();
    bool active() const { return active_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore();
    // Keeps the close of a window asked for during the wait; false: not a window's close.
    bool keepClose(QObject* watched, QEvent* event);
    void closeKept();
    // Delivers the input kept during the wait, unless another wait has begun meanwhile.
    void deliverHeld();

    struct HeldInput {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    bool active_ = false;
    QTimer restore_;
    std::function<void()> gone_;
    std::vector<QPointer<QWidget>> closes_; // windows whose close waits for the end of the wait
    QTimer closeLater_;
    std::deque<HeldInput> held_; // input that reached a window during the wait, oldest first
};

} // namespace master
