// Only in ThreadSanitizer builds: Qt starts a child process with a
// vfork-like clone (CLONE_VM | CLONE_VFORK), so the child runs the
// sanitizer's interceptors on the very thread state of the parent, which
// keeps what they left: the parent then no longer sees the locks it takes
// and reports races that are none. Here the child gets its own copy of the
// memory, as with fork; it still only calls exec.
#if defined(__SANITIZE_THREAD__)

#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const Clone next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    constexpr int kVfork = CLONE_VM | CLONE_VFORK;
    if ((flags & kVfork) == kVfork)
        flags &= ~kVfork;
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}

#endif
