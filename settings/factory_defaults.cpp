#include "settings/factory_defaults.h"

#include "settings/config_model.h"
#include "settings/defaults.h"
#include "settings/dsp_limits.h"
#include "settings/setup_file.h"

#include <filesystem>
#include <memory>

namespace settings {

bool WriteMissingFactoryDefaults(const std::string& path, std::string* why)
{
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || ec)
        return false;
    // A fresh model is the program-start state; the defaults go on top of it. The unit has no
    // part in them: its adapted coefficients belong to the setup in use.
    auto defaults = std::make_unique<ConfigModel>();
    InitSettings(*defaults, config::Limits());
    return SaveSetupFileFromModel(*defaults, path, 1, why);
}

} // namespace settings
