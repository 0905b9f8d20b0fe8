/*
 * Finds free names by counting up, skipping runs already known to be taken. Fill, Add and Remove
 * keep m_names, where a name stays as long as one Kind bit is set; MakeUnique probes it and leaves
 * what it learned in m_jumps. It doesn't reserve its result: the caller has to Add it, or the next
 * call gives the same name again.
 */
#include "platform/StorageNameIndex.h"

namespace platform {

namespace {

struct SplitName {
    std::string base;      // without the trailing digits
    std::string extension; // after the first dot
    long long value = 0;   // of the trailing digits
    int width = 1;         // how many there were (at least 1)
};

// Splits at the first dot: "img05.jpg" gives base "img", extension "jpg", value 5 and width 2. At
// most six digits are taken, so "a1234567.jpg" has base "a1" and value 234567.
SplitName splitName(const std::string& name)
{
    SplitName s;
    const size_t dot = name.find('.');
    s.base = dot == std::string::npos ? name : name.substr(0, dot);
    s.extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    size_t k = 0;
    while (k < 6 && k < s.base.size() && s.base[s.base.size() - 1 - k] >= '0' && s.base[s.base.size() - 1 - k] <= '9')
        ++k;
    for (size_t i = s.base.size() - k; i < s.base.size(); ++i)
        s.value = s.value * 10 + (s.base[i] - '0');
    s.base.resize(s.base.size() - k);
    s.width = k == 0 ? 1 : int(k);
    return s;
}

// Into out, whose room is kept from one probe to the next.
void candidateName(const SplitName& s, long long v, std::string& out)
{
    const std::string number = std::to_string(v);
    out.assign(s.base);
    if (int(number.size()) < s.width)
        out.append(size_t(s.width) - number.size(), '0');
    out += number;
    out += '.';
    out += s.extension;
}

} // namespace

void StorageNameIndex::Fill(const std::vector<std::string>& streams, const std::vector<std::string>& storages)
{
    std::lock_guard lock(m_mutex);
    m_names.clear();
    m_jumps.clear();
    for (const std::string& n : streams)
        m_names[n] |= kStream;
    for (const std::string& n : storages)
        m_names[n] |= kStorage;
    m_filled = true;
}

bool StorageNameIndex::IsFilled() const
{
    std::lock_guard lock(m_mutex);
    return m_filled;
}

void StorageNameIndex::Add(std::string_view name, Kind kind)
{
    std::lock_guard lock(m_mutex);
    // Jumps only record taken numbers, so a new name leaves them true.
    auto it = m_names.find(name);
    if (it == m_names.end())
        it = m_names.emplace(std::string(name), uint8_t(0)).first;
    it->second |= kind;
}

void StorageNameIndex::Remove(std::string_view name, Kind kind)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_names.find(name);
    if (it == m_names.end())
        return;
    it->second &= uint8_t(~kind);
    if (it->second == 0) {
        m_names.erase(it);
        // A jump may lead over the number just freed, and a search would then pass it by.
        m_jumps.clear();
    }
}

bool StorageNameIndex::Contains(std::string_view name) const
{
    std::lock_guard lock(m_mutex);
    return containsLocked(name);
}

bool StorageNameIndex::containsLocked(std::string_view name) const
{
    return m_names.find(name) != m_names.end();
}

std::string StorageNameIndex::MakeUnique(const std::string& name, int maxTries) const
{
    std::lock_guard lock(m_mutex);
    ++m_probes;
    if (!containsLocked(name))
        return name;
    const SplitName s = splitName(name);
    // The zero bytes keep apart families whose parts would otherwise run together. The width
    // belongs to the key because one number makes different names: 5 is "5" at width 1 and "05" at
    // width 2.
    m_family.assign(s.base);
    m_family += '\0';
    m_family += s.extension;
    m_family += '\0';
    m_family += std::to_string(s.width);
    auto family = m_jumps.find(std::string_view(m_family));
    if (family == m_jumps.end())
        family = m_jumps.emplace(m_family, Jumps{}).first;
    Jumps& jumps = family->second;
    // Exclusive: from "img05.jpg" with maxTries 100, numbers 5 to 104 are allowed. Numbers jumped
    // over count as tried.
    const long long limit = s.value + maxTries;

    std::vector<long long>& walked = m_walked;
    walked.clear();
    long long v = s.value;
    for (;;) {
        const auto jump = jumps.find(v);
        if (jump != jumps.end()) {
            walked.push_back(v);
            v = jump->second;
            continue;
        }
        if (v >= limit)
            break;
        ++m_probes;
        candidateName(s, v, m_candidate);
        if (!containsLocked(m_candidate))
            break;
        walked.push_back(v);
        ++v;
    }
    // Every number walked over is taken up to v: the next search from any
    // of them lands there at once.
    for (long long w : walked)
        jumps[w] = v;
    // The jumps are kept even when the search gives up: they say nothing about v itself, which may
    // not have been probed.
    if (v >= limit)
        return std::string();
    candidateName(s, v, m_candidate);
    return m_candidate;
}

uint64_t StorageNameIndex::Probes() const
{
    std::lock_guard lock(m_mutex);
    return m_probes;
}

} // namespace platform
