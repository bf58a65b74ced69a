// "Factory Defaults.jvx", the setup File > New loads. An installation would ship it; the program
// writes it from its own defaults the first time it starts without one.
#pragma once

#include <string>

namespace settings {

// Writes the default model to path (protected from overwrite) when no file is there. True when
// it wrote the file; an existing file is never touched. why (when given) gets the reason a
// write failed.
bool WriteMissingFactoryDefaults(const std::string& path, std::string* why = nullptr);

} // namespace settings
