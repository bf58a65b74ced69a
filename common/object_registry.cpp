/*
 * Keeps one process-wide map from id to name of registered objects. AddObj hands out ids that only
 * grow, RemoveObj takes an entry out, and ListObjects renders what is left plus totals.
 * writeObjectLog saves that listing in a folder, and the free functions all reach the single
 * function-local registry.
 */
#include "common/object_registry.h"

#include "common/files.h"
#include "common/number_text.h"

#include <limits>

namespace common {

int32_t ObjectRegistry::AddObj(std::string_view name)
{
    // Once the counter reaches the int32 maximum no further id can be issued; 0 reports failure,
    // as it does when the insertion throws.
    if (ObjectIdCounter == std::numeric_limits<int32_t>::max())
        return 0;
    ++ObjectIdCounter;
    try {
        ObjectList.emplace(ObjectIdCounter, name);
    } catch (...) {
        return 0;
    }
    return ObjectIdCounter;
}

std::string ObjectRegistry::RemoveObj(int32_t id)
{
    const auto it = ObjectList.find(id);
    if (it == ObjectList.end())
        return {};
    std::string name = std::move(it->second);
    ObjectList.erase(it);
    return name;
}

void ObjectRegistry::ListObjects(std::string& text) const
{
    for (const auto& [id, name] : ObjectList)
        text += name + "\r\n";
    text += "-----------------\r\n";
    text += "Total: " + formatInteger(static_cast<int64_t>(ObjectList.size())) + "\r\n";
    // The counter grows with each registration and never falls on removal, so this can exceed
    // Total.
    text += "Max IDs: " + formatInteger(ObjectIdCounter) + "\r\n";
}

ObjectRegistry& objectRegistry()
{
    static ObjectRegistry registry;
    return registry;
}

int32_t AddObj(std::string_view name) { return objectRegistry().AddObj(name); }
std::string RemoveObj(int32_t id) { return objectRegistry().RemoveObj(id); }
void ListObjects(std::string& text) { objectRegistry().ListObjects(text); }

void writeObjectLog(const std::filesystem::path& folder)
{
    std::string text;
    ListObjects(text);
    WriteTextFile((folder / "ObjectLog.txt").string(), text, wtfReplace);
}

} // namespace common
