#pragma once

#include <atomic>
#include <mutex>

namespace platform {

// One object made on first use and published only once it is whole. Its
// making may reach the object again on the same thread (a part that reads
// what an earlier part set up) and is then given the half-made object; every
// other thread waits until the object is whole.
template <class T>
class BuiltOnce {
public:
    BuiltOnce() = default;
    BuiltOnce(const BuiltOnce&) = delete;
    BuiltOnce& operator=(const BuiltOnce&) = delete;
    ~BuiltOnce() { delete m_published.load(); }

    // make() returns a new object (owned from then on); finish(object) then
    // completes it while it is reachable from this thread only.
    template <class Make, class Finish>
    T& Get(Make make, Finish finish)
    {
        if (T* object = m_published.load(std::memory_order_acquire))
            return *object;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (T* object = m_published.load(std::memory_order_acquire))
            return *object;
        // Only the making thread holds the lock here, so only it sees this.
        if (m_building)
            return *m_building;
        m_building = make();
        try {
            finish(*m_building);
        } catch (...) {
            delete m_building;
            m_building = nullptr;
            throw;
        }
        m_published.store(m_building, std::memory_order_release);
        m_building = nullptr;
        return *m_published.load(std::memory_order_relaxed);
    }

private:
    std::recursive_mutex m_mutex;
    std::atomic<T*> m_published{nullptr};
    T* m_building = nullptr;
};

} // namespace platform
