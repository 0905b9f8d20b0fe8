#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace platform {

// A text that one thread changes while others read it (a setting the user
// changes while workers lay out pages): every read is a copy taken under
// the lock, so no reader ever sees half a change.
class LockedString {
public:
    LockedString() = default;
    explicit LockedString(std::string text) : m_text(std::move(text)) {}
    LockedString(const LockedString&) = delete;
    LockedString& operator=(const LockedString&) = delete;

    LockedString& operator=(std::string text)
    {
        std::lock_guard lock(m_mutex);
        m_text = std::move(text);
        return *this;
    }
    [[nodiscard]] std::string Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    operator std::string() const { return Get(); }
    bool operator==(const std::string& other) const { return Get() == other; }

private:
    mutable std::mutex m_mutex;
    std::string m_text;
};

} // namespace platform
