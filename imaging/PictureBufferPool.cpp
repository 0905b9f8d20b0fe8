#include "imaging/PictureBufferPool.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr size_t kAlignment = 64;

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
            if (fits((*it)->capacity, size_t(bytes)) && (best == m_kept.end() || (*it)->capacity < (*best)->capacity))
                best = it;
        }
        if (best != m_kept.end()) {
            block = *best;
            m_kept.erase(best);
            m_keptBytes -= int64_t(block->capacity);
            m_outBytes += int64_t(block->capacity);
            ++m_counters.reused;
        } else {
            ++m_counters.allocated;
        }
        trimLocked(now, release);
    }
    free(release);
    if (!block) {
        const size_t capacity = (size_t(bytes) + kAlignment - 1) / kAlignment * kAlignment;
        void* data = std::aligned_alloc(kAlignment, capacity);
        if (!data)
            return QImage(width, height, format);
        block = new Block{this, data, capacity, {}};
        std::lock_guard lock(m_mutex);
        m_outBytes += int64_t(capacity);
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
    // Many pictures out (pages rendered on every core) keep as many again.
    const int64_t limit = std::max(m_keepBytes, m_outBytes);
    while (!m_kept.empty() && (m_keptBytes > limit || idle || now - m_kept.front()->returned > kIdleRelease)) {
        release.push_back(m_kept.front());
        m_keptBytes -= int64_t(m_kept.front()->capacity);
        m_kept.erase(m_kept.begin());
    }
}

void PictureBufferPool::free(const std::vector<Block*>& blocks)
{
    for (Block* b : blocks) {
        std::free(b->data);
        delete b;
    }
}

void PictureBufferPool::SetKeepBytes(int64_t bytes)
{
    std::vector<Block*> release;
    {
        std::lock_guard lock(m_mutex);
        m_keepBytes = std::max<int64_t>(0, bytes);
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
    }
    free(release);
}

PictureBufferPool::Counters PictureBufferPool::Statistics() const
{
    std::lock_guard lock(m_mutex);
    return m_counters;
}
