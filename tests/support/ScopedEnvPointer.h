#pragma once

// Puts a test's object into one of the environment's pointers for the scope
// and puts the old value back, also when an assertion leaves the test early,
// so the next test never meets a dangling pointer. Declare it after the
// object it points to.
template <class T> class ScopedEnvPointer {
public:
    ScopedEnvPointer(T*& slot, T* value) : m_slot(slot), m_old(slot) { m_slot = value; }
    ~ScopedEnvPointer() { m_slot = m_old; }
    ScopedEnvPointer(const ScopedEnvPointer&) = delete;
    ScopedEnvPointer& operator=(const ScopedEnvPointer&) = delete;

private:
    T*& m_slot;
    T* m_old;
};
