/*
 * Hands out the main-window services the ui has installed, or a plain instance made on first use
 * while none is installed.
 */
#include "device/main_window_services.h"

namespace device {

namespace {
PlainMainWindowServices& plain()
{
    static PlainMainWindowServices services;
    return services;
}
MainWindowServices*& installed()
{
    static MainWindowServices* services = nullptr;
    return services;
}
} // namespace

MainWindowServices& MainWindow()
{
    return installed() ? *installed() : plain();
}

MainWindowServices* setMainWindowServices(MainWindowServices* services)
{
    // With nothing installed, this returns the plain instance rather than null, so passing the
    // result back to this function leaves MainWindow() returning the same services as before.
    MainWindowServices* previous = installed() ? installed() : &plain();
    installed() = services;
    return previous;
}

} // namespace device
