#include "settings/config_model.h"

namespace settings {

ConfigModel& Model()
{
    // Value-initialised: all zeros and empty texts until InitSettings runs.
    static ConfigModel model{};
    return model;
}

} // namespace settings
