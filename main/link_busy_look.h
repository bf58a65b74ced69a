// How the windows look while the link waits long for the unit: the busy cursor, no open menu or
// list, and windows that keep painting. Only paint-type events run meanwhile: input and timers
// are held back, so nothing can start another exchange on the link.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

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

    bool active_ = false;
    QTimer restore_;
    std::function<void()> gone_;
};

} // namespace master
