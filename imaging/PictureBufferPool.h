#pragma once

#include <QImage>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Pixel memory of big pictures (pages, decoded photos, element pictures)
// handed out again instead of given back to the system at once. A fresh
// buffer of tens of megabytes costs a page fault per 4 KiB when it is first
// written and a TLB shootdown on every core when it is unmapped; pages
// rendered one after the other, or on many threads at once, would pay both
// for every picture.
//
// A picture from the pool is an ordinary QImage over a pooled buffer: when
// its last copy goes, the buffer comes back. Buffers kept unused are bounded
// by a byte budget, or while more is out by as much as is out, and kept and
// out together by the most that was out at once since the pool was idle
// (least recently returned go first). They are released when nobody asked
// for one for a while. Buffers are mapped and unmapped: the process holds
// what the pool holds. Safe from any thread.
class PictureBufferPool {
public:
    static constexpr int64_t kDefaultKeepBytes = 256LL << 20;
    // Smaller pictures are left to the allocator, which reuses them well.
    static constexpr int64_t kMinBytes = 1LL << 20;
    static constexpr std::chrono::seconds kIdleRelease{10};

    explicit PictureBufferPool(int64_t keepBytes = kDefaultKeepBytes);
    // Every picture from the pool must be gone by then.
    ~PictureBufferPool();
    PictureBufferPool(const PictureBufferPool&) = delete;
    PictureBufferPool& operator=(const PictureBufferPool&) = delete;

    // The program's pool (never destroyed: pictures may outlive statics).
    static PictureBufferPool& Instance();

    // A width x height picture of the format whose pixels are undefined
    // (the caller fills them); a plain QImage when it is small or the
    // format is not a packed one. Null for sizes QImage refuses.
    QImage NewImage(int width, int height, QImage::Format format);

    void SetKeepBytes(int64_t bytes);
    // Bytes of the buffers kept unused.
    int64_t KeptBytes() const;
    // Releases every buffer kept unused.
    void Clear();

    struct Counters {
        uint64_t reused = 0;
        uint64_t allocated = 0;
    };
    Counters Statistics() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Block {
        PictureBufferPool* pool = nullptr;
        void* data = nullptr;
        size_t capacity = 0;
        Clock::time_point returned;
    };
    static void giveBack(void* block);
    void keep(Block* block);
    void trimLocked(Clock::time_point now, std::vector<Block*>& release);
    static void free(const std::vector<Block*>& blocks);

    mutable std::mutex m_mutex;
    int64_t m_keepBytes;
    int64_t m_keptBytes = 0;
    int64_t m_outBytes = 0; // in pictures now
    int64_t m_outHigh = 0;  // the most out at once since the pool was idle
    std::vector<Block*> m_kept; // oldest returned first
    Counters m_counters;
    Clock::time_point m_lastAsked = Clock::now();
};
