// The working folder: where the file dialogs start and the automatic backups go.
#pragma once

#include <filesystem>
#include <string>

namespace settings {

// The folder that the stored working folder names while it is there, else the program data
// folder. A stored folder that is absent (an unmounted disk) stays chosen all the same.
std::filesystem::path WorkingFolderPath(const std::string& workingFolder);

} // namespace settings
