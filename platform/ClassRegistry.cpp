/*
 * Maps class names to ClassInfo addresses in one map that every call locks; only the pointer is
 * stored, so a registered ClassInfo must outlive its lookups.
 */
#include "platform/Serializable.h"

#include <map>
#include <mutex>
#include <string>

namespace platform {

namespace {
struct Registry {
    std::mutex mutex;
    std::map<std::string, const ClassInfo*, std::less<>> classes;
};

Registry& registry()
{
    // Built on first use, so a registration from another file's static initialiser finds it ready.
    static Registry r;
    return r;
}
} // namespace

bool ClassRegistry::Register(const ClassInfo& info)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // A name already taken keeps its first entry and gives false.
    return r.classes.emplace(info.name, &info).second;
}

const ClassInfo* ClassRegistry::Find(std::string_view name)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.classes.find(name);
    return it == r.classes.end() ? nullptr : it->second;
}

std::vector<std::string> ClassRegistry::Names()
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    names.reserve(r.classes.size());
    for (const auto& entry : r.classes)
        names.push_back(entry.first);
    return names;
}

} // namespace platform
