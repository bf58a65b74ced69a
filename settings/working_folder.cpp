/*
 * Picks the working folder: the stored name if it is an absolute path to an existing directory,
 * else the program data folder.
 */
#include "settings/working_folder.h"

#include "common/app_paths.h"

#include <system_error>

namespace settings {

std::filesystem::path WorkingFolderPath(const std::string& workingFolder)
{
    const std::filesystem::path folder(workingFolder);
    std::error_code ec;
    if (folder.is_absolute() && std::filesystem::is_directory(folder, ec))
        return folder;
    return common::programDataDir();
}

} // namespace settings
