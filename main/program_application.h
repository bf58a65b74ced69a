// The program's QApplication. It knows whether an event handler is running, so that work that
// must not pull windows from under running code (the end of the session) can wait for the
// outermost event loop. In every window the wheel changes a list or slider only with the focus,
// and a held key clicks a button once.
#pragma once

#include <QApplication>

namespace master {

class ProgramApplication : public QApplication {
    Q_OBJECT

public:
    ProgramApplication(int& argc, char** argv);

    // Runs the main event loop.
    int run();
    // True only while the main event loop dispatches one event with nothing else running below
    // it: no other handler, modal window or event pump (start-up's dialogs run before run()).
    bool atRest() const { return running_ && depth_ == 1; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    bool running_ = false;
    int depth_ = 0;  // event deliveries in progress, one inside the other
};

} // namespace master
