#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ArchiveReader;
class ArchiveWriter;
class Serializable;

// What the archive knows of a stored class: its name (at most 63 bytes),
// schema number, whether older/newer schemas are accepted, and how to make one.
struct ClassInfo {
    const char* name;
    uint16_t schema;
    bool versionable;
    Serializable* (*create)();
};

// A class whose objects are written through an archive with class tags and
// created again from the stored class name.
class Serializable {
public:
    virtual ~Serializable() = default;
    virtual const ClassInfo& GetClassInfo() const = 0;
    virtual void WriteRecord(ArchiveWriter& ar) const = 0;
    // schema is the one stored with the class tag.
    virtual void ReadRecord(ArchiveReader& ar, int schema) = 0;
};

// Creates objects from stored class names. Filled by static initialisers of
// each library (see VELMORA_IMPLEMENT_SERIAL).
class ClassRegistry {
public:
    [[nodiscard]] static bool Register(const ClassInfo& info);
    static const ClassInfo* Find(std::string_view name);
    // Every registered stored name, sorted.
    static std::vector<std::string> Names();
};

} // namespace platform

// In the class body.
#define VELMORA_DECLARE_SERIAL(cls)                                                     \
public:                                                                                 \
    static const ::platform::ClassInfo kClassInfo;                                      \
    const ::platform::ClassInfo& GetClassInfo() const override { return kClassInfo; }   \
                                                                                        \
private:

// In the class's .cpp. A class may register under a name other than its own
// (storedName) when old files name it so.
#define VELMORA_IMPLEMENT_SERIAL_AS(cls, storedName, schemaNumber, isVersionable)        \
    const ::platform::ClassInfo cls::kClassInfo{                                        \
        storedName, schemaNumber, isVersionable,                                        \
        []() -> ::platform::Serializable* { return new cls; }};                         \
    [[maybe_unused]] static const bool cls##_registered =                               \
        ::platform::ClassRegistry::Register(cls::kClassInfo);

#define VELMORA_IMPLEMENT_SERIAL(cls, schemaNumber, isVersionable)                       \
    VELMORA_IMPLEMENT_SERIAL_AS(cls, #cls, schemaNumber, isVersionable)
