#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// The names taken in one storage (streams and sub-storages), held in memory
// so that finding a free name costs no file-system call per candidate.
//
// The unique-name rule counts up the trailing digits of a name. Albums name
// their pictures by the current second, so consecutive names form one long
// run of taken numbers that every new name would otherwise walk again from
// its start. The index remembers, per name family, how far each run of taken
// numbers reaches (a "next untaken" forest with path compression): naming n
// pictures then costs O(n) probes in total. Deleting a name may free a number
// inside a run, so it forgets those jumps; the next search rebuilds them.
//
// Thread-safe: every member takes the index's lock.
class StorageNameIndex {
public:
    enum Kind : uint8_t { kStream = 1, kStorage = 2 };

    // Replaces the index with these names (one listing of the storage).
    void Fill(const std::vector<std::string>& streams, const std::vector<std::string>& storages);
    [[nodiscard]] bool IsFilled() const;

    void Add(std::string_view name, Kind kind);
    void Remove(std::string_view name, Kind kind);
    [[nodiscard]] bool Contains(std::string_view name) const;

    // A name not in the index: the name itself, else its trailing digits (at
    // most 6) counting up from their value, keeping their width ("img05.jpg"
    // -> "img06.jpg", "x9.jpg" -> "x10.jpg", "a.jpg" -> "a0.jpg"). Empty when
    // maxTries numbers were all taken.
    std::string MakeUnique(const std::string& name, int maxTries) const;

    // Candidates looked up by MakeUnique since the index was made: what the
    // O(n) naming is checked by.
    uint64_t Probes() const;

private:
    // Per family (base, extension, width): number -> a larger number such
    // that every number in between was seen taken.
    using Jumps = std::unordered_map<long long, long long>;

    [[nodiscard]] bool containsLocked(std::string_view name) const;

    // Looked up by string_view, so that a probe allocates nothing.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    mutable std::mutex m_mutex;
    bool m_filled = false;
    std::unordered_map<std::string, uint8_t, NameHash, std::equal_to<>> m_names; // name -> Kind bits
    mutable std::unordered_map<std::string, Jumps, NameHash, std::equal_to<>> m_jumps;
    // Room kept for MakeUnique's family key, candidates and walk.
    mutable std::string m_family;
    mutable std::string m_candidate;
    mutable std::vector<long long> m_walked;
    mutable uint64_t m_probes = 0;
};

} // namespace platform
