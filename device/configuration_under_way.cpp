/*
 * A function-local counter, raised by each guard's constructor and lowered by its destructor,
 * reports work under way while it is above zero.
 */
#include "device/configuration_under_way.h"

namespace device {

namespace {

int& depth()
{
    static int scopes = 0;
    return scopes;
}

} // namespace

ConfigurationUnderWay::ConfigurationUnderWay()
{
    ++depth();
}

ConfigurationUnderWay::~ConfigurationUnderWay()
{
    --depth();
}

bool ConfigurationIsUnderWay()
{
    return depth() > 0;
}

} // namespace device
