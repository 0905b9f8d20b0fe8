#include "imaging/PictureBufferPool.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include <sys/mman.h>
#include <unistd.h>

namespace {

size_t pageSize()
{
    static const size_t size = size_t(std::max(4096L, sysconf(_SC_PAGESIZE)));
    return size;
}

size_t roundToPages(size_t bytes)
{
    return (bytes + pageSize() - 1) / pageSize() * pageSize();
}

// A buffer up to half as large again is taken (a decoded photo's for the
// smaller picture made from it), not one that would hold two.
bool fits(size_t capacity, size_t bytes)
{
    return capacity >= bytes && capacity - bytes <= bytes / 2;
}

} // namespace

PictureBufferPool::PictureBufferPool(int64_t keepBytes) : m_keepBytes(keepBytes) {}

PictureBufferPool::~PictureBufferPool()
{
    Clear();
}

PictureBufferPool& PictureBufferPool::Instance()
{
    static PictureBufferPool* pool = new PictureBufferPool();
    return *pool;
}

QImage PictureBufferPool::NewImage(int width, int height, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (width <= 0 || height <= 0 || depth < 8 || format == QImage::Format_Indexed8)
        return QImage(width, height, format);
    // QImage's own row length: whole 32-bit words.
    const int64_t bytesPerLine = ((int64_t(width) * depth + 31) >> 5) << 2;
    const int64_t bytes = bytesPerLine * height;
    if (bytes < kMinBytes || bytesPerLine > std::numeric_limits<int>::max() || bytes > (int64_t(1) << 40))
        return QImage(width, height, format);

    Block* block = nullptr;
    std::vector<Block*> release;
    {
        std::lock_guard lock(m_mutex);
        const Clock::time_point now = Clock::now();
        m_lastAsked = now;
        auto best = m_kept.end();
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
            if (fits((*it)->capacity, roundToPages(size_t(bytes))) && (best == m_kept.end() || (*it)->capacity < (*best)->capacity))
                best = it;
        }
        if (best != m_kept.end()) {
            block = *best;
            m_kept.erase(best);
            m_keptBytes -= int64_t(block->capacity);
            m_outBytes += int64_t(block->capacity);
            m_outHigh = std::max(m_outHigh, m_outBytes);
            ++m_counters.reused;
        } else {
            ++m_counters.allocated;
        }
        trimLocked(now, release);
    }
    free(release);
    if (block) {
        // The pages past this picture go back to the system until a bigger
        // picture takes the buffer again.
        const size_t used = roundToPages(size_t(bytes));
        if (block->capacity > used)
            madvise(static_cast<char*>(block->data) + used, block->capacity - used, MADV_DONTNEED);
    } else {
        // Mapped, not allocated: unmapped when released, so that the process
        // holds what the pool holds (the allocator would keep freed
        // buffers of this size in its arenas).
        const size_t capacity = roundToPages(size_t(bytes));
        void* data = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED)
            return QImage(width, height, format);
        block = new Block{this, data, capacity, {}};
        std::vector<Block*> trimmed;
        {
            std::lock_guard lock(m_mutex);
            m_outBytes += int64_t(capacity);
            m_outHigh = std::max(m_outHigh, m_outBytes);
            trimLocked(Clock::now(), trimmed);
        }
        free(trimmed);
    }
    QImage image(static_cast<uchar*>(block->data), width, height, qsizetype(bytesPerLine), format,
                 &PictureBufferPool::giveBack, block);
    if (image.isNull())
        giveBack(block);
    return image;
}

void PictureBufferPool::giveBack(void* block)
{
    auto* b = static_cast<Block*>(block);
    b->pool->keep(b);
}

void PictureBufferPool::keep(Block* block)
{
    std::vector<Block*> release;
    {
        std::lock_guard lock(m_mutex);
        block->returned = Clock::now();
        m_kept.push_back(block);
        m_keptBytes += int64_t(block->capacity);
        m_outBytes -= int64_t(block->capacity);
        trimLocked(block->returned, release);
    }
    free(release);
}

void PictureBufferPool::trimLocked(Clock::time_point now, std::vector<Block*>& release)
{
    const bool idle = now - m_lastAsked > kIdleRelease;
    if (idle)
        m_outHigh = m_outBytes;
    // Many pictures out (pages rendered on every core) keep as many again,
    // but kept and out together stay within the most that was out at once,
    // whatever the budget: what returns is what the next pages take, and
    // memory never holds more than the work needed.
    const int64_t limit =
        std::min(std::max(m_keepBytes, m_outBytes), std::max<int64_t>(0, m_outHigh - m_outBytes));
    while (!m_kept.empty() && (m_keptBytes > limit || idle || now - m_kept.front()->returned > kIdleRelease)) {
        release.push_back(m_kept.front());
        m_keptBytes -= int64_t(m_kept.front()->capacity);
        m_kept.erase(m_kept.begin());
    }
}

void PictureBufferPool::free(const std::vector<Block*>& blocks)
{
    for (Block* b : blocks) {
        munmap(b->data, b->capacity);
        delete b;
    }
}

void PictureBufferPool::SetKeepBytes(int64_t bytes)
{
    std::vector<Block*> release;
    {
        std::lock_guard lock(m_mutex);
        m_keepBytes = std::max<int64_t>(0, bytes);
        m_outHigh = m_outBytes;
        trimLocked(Clock::now(), release);
    }
    free(release);
}

int64_t PictureBufferPool::KeptBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_keptBytes;
}

void PictureBufferPool::Clear()
{
    std::vector<Block*> release;
    {
        std::lock_guard lock(m_mutex);
        release.swap(m_kept);
        m_keptBytes = 0;
        m_outHigh = m_outBytes;
    }
    free(release);
}

PictureBufferPool::Counters PictureBufferPool::Statistics() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}
