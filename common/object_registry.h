// The list of the program's live objects (windows, classes, own controls), kept for diagnosis:
// it shows in the "Objects In Memory" window and is written to "ObjectLog.txt" at shut-down.
#pragma once

#include "common/app_paths.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace common {

struct ObjectRegistry {
    std::map<int32_t, std::string> ObjectList; // ids only grow, so this is registration order
    int32_t ObjectIdCounter = 0;               // the last id handed out; ids are never reused

    // The new object's id, or 0 when it cannot be registered.
    int32_t AddObj(std::string_view name);
    // The name that was registered under id, or "" for an id it does not know.
    std::string RemoveObj(int32_t id);
    // Appends one line per live object, then the hyphen line, "Total: " n and "Max IDs: " n.
    void ListObjects(std::string& text) const;
};

// The process-wide registry.
ObjectRegistry& objectRegistry();

int32_t AddObj(std::string_view name);
std::string RemoveObj(int32_t id);
void ListObjects(std::string& text);

// Replaces folder/"ObjectLog.txt" with the listing of the process-wide registry; a failure is ignored.
void writeObjectLog(const std::filesystem::path& folder = programDataDir());

// Registers its owner for as long as it lives: a member of every window, class and own control.
// A copy is a new object and gets an entry of its own.
class LiveObject {
public:
    explicit LiveObject(std::string_view name) : name_(name), id_(AddObj(name)) {}
    LiveObject(const LiveObject& other) : LiveObject(other.name_) {}
    LiveObject& operator=(const LiveObject&) { return *this; }
    ~LiveObject() { RemoveObj(id_); }
    int32_t id() const { return id_; }

private:
    std::string name_;
    int32_t id_;
};

} // namespace common
