/*
 * Stores a graph of objects as a byte stream in which a class or object appears in full once and
 * is afterwards named by its index. Writer and reader must number alike: a class takes its index
 * before its first object, and an object before its own fields, so a change of order on one side
 * breaks every later reference. All writing ends in WriteRaw. Reading goes to the device directly
 * or, after ReadAhead, through a block whose position is passed between reader and device by
 * takeDevicePosition and device(). Failures leave as ArchiveError, with a cause that tells a full
 * disk, a device error and malformed data apart.
 */
#include "platform/Archive.h"

#include "platform/Gbk.h"

#include <QFileDevice>
#include <QIODevice>

#include <bit>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint32_t kBigClassTag = 0x80000000;
// As a tag this announces a 32-bit index, so the short form ends at index 0x7FFE.
constexpr uint16_t kBigObjectTag = 0x7FFF;
// Keeps every index clear of the class flag in the top bit of the 32-bit form.
constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;
constexpr size_t kMaxClassNameLength = 63;
constexpr size_t kReadAheadBytes = 16 * 1024;

static_assert(std::endian::native == std::endian::little, "the stored encoding is little-endian");
} // namespace

// ---------------------------------------------------------------- writer

ArchiveWriter::ArchiveWriter(QIODevice& device) : m_device(device) {}

// Only the address is kept, so the context must outlive the writer.
ArchiveWriter::ArchiveWriter(QIODevice& device, WriteContext& context) : m_device(device), m_context(&context) {}

void ArchiveWriter::WriteRaw(const void* data, int64_t size)
{
    if (size <= 0)
        return;
    // Cleared first, so that an ENOSPC left by an earlier call is not taken for this write's
    // failure.
    errno = 0;
    const qint64 written = m_device.write(static_cast<const char*>(data), size);
    if (written != size) {
        const bool full = errno == ENOSPC;
        throw ArchiveError(full ? ArchiveCause::DiskFull : ArchiveCause::ReadWrite,
                           "write failed: " + m_device.errorString().toStdString());
    }
}

void ArchiveWriter::WriteU8(uint8_t v) { WriteRaw(&v, 1); }
void ArchiveWriter::WriteI16(int16_t v) { WriteRaw(&v, 2); }
void ArchiveWriter::WriteU16(uint16_t v) { WriteRaw(&v, 2); }
void ArchiveWriter::WriteI32(int32_t v) { WriteRaw(&v, 4); }
void ArchiveWriter::WriteU32(uint32_t v) { WriteRaw(&v, 4); }
void ArchiveWriter::WriteFloat(float v) { WriteRaw(&v, 4); }
void ArchiveWriter::WriteDouble(double v) { WriteRaw(&v, 8); }

// The length takes the shortest form that holds it: 254 is the byte FE, 255 is FF FF 00, and 65534
// is FF FF FF FE FF 00 00. 0xFFFE is kept out of the 16-bit form because ReadString takes it for
// the wide text marker.
void ArchiveWriter::WriteString(std::string_view gbk)
{
    const size_t n = gbk.size();
    if (n < 0xFF) {
        WriteU8(static_cast<uint8_t>(n));
    } else if (n < 0xFFFE) {
        WriteU8(0xFF);
        WriteU16(static_cast<uint16_t>(n));
    } else {
        WriteU8(0xFF);
        WriteU16(0xFFFF);
        WriteU32(static_cast<uint32_t>(n));
    }
    WriteRaw(gbk.data(), static_cast<int64_t>(n));
}

// 65534 still fits the short form here, unlike in WriteString; 65535 becomes FF FF FF FF 00 00.
void ArchiveWriter::WriteCount(uint32_t count)
{
    if (count < 0xFFFF) {
        WriteU16(static_cast<uint16_t>(count));
    } else {
        WriteU16(0xFFFF);
        WriteU32(count);
    }
}

void ArchiveWriter::WritePointArray(const std::vector<QPointF>& points)
{
    WriteCount(static_cast<uint32_t>(points.size()));
    for (const QPointF& p : points) {
        // Narrowed to float: a point takes 8 bytes, which ReadPointArray counts on.
        WriteFloat(static_cast<float>(p.x()));
        WriteFloat(static_cast<float>(p.y()));
    }
}

// Index 5 is written as 0x0005 for an object and 0x8005 for a class. Index 0x8000 needs the long
// form: 0x7FFF, then 0x00008000 or 0x80008000. The largest short class tag is 0xFFFE, so none
// collides with kNewClassTag.
void ArchiveWriter::writeIndexTag(uint32_t index, uint32_t flag)
{
    if (index < kBigObjectTag) {
        WriteU16(static_cast<uint16_t>((flag ? kClassTag : 0) | index));
    } else {
        WriteU16(kBigObjectTag);
        WriteU32(flag | index);
    }
}

void ArchiveWriter::writeClass(const ClassInfo& info)
{
    // Found by address, so a class must keep one ClassInfo throughout the write.
    auto it = m_stored.find(&info);
    if (it != m_stored.end()) {
        writeIndexTag(it->second, kBigClassTag);
        return;
    }
    const size_t len = std::strlen(info.name);
    if (len > kMaxClassNameLength)
        throw ArchiveError(ArchiveCause::BadClass, "class name too long");
    WriteU16(kNewClassTag);
    WriteU16(info.schema);
    WriteU16(static_cast<uint16_t>(len));
    WriteRaw(info.name, static_cast<int64_t>(len));
    if (m_nextIndex >= kMaxMapCount)
        throw ArchiveError(ArchiveCause::BadFormat, "too many objects");
    m_stored[&info] = m_nextIndex++;
}

void ArchiveWriter::WriteObject(const Serializable* object)
{
    if (!object) {
        WriteU16(kNullTag);
        return;
    }
    auto it = m_stored.find(object);
    if (it != m_stored.end()) {
        writeIndexTag(it->second, 0);
        return;
    }
    writeClass(object->GetClassInfo());
    if (m_nextIndex >= kMaxMapCount)
        throw ArchiveError(ArchiveCause::BadFormat, "too many objects");
    // Numbered before its record is written, so that an object reached again from its own fields
    // becomes a back-reference instead of endless recursion. In a fresh writer the first class
    // gets 1 and its object 2; a second object of that class is written with tag 0x8001 and gets
    // 3. Objects are known by address, so they must stay alive until the write ends.
    m_stored[object] = m_nextIndex++;
    object->WriteRecord(*this);
}

// ---------------------------------------------------------------- reader

ArchiveReader::ArchiveReader(QIODevice& device) : m_device(device), m_size(device.isSequential() ? -1 : device.size())
{
    m_loaded.emplace_back(); // index 0: null
}

ArchiveReader::ArchiveReader(QIODevice& device, ReadContext& context) : ArchiveReader(device)
{
    m_context = &context;
}

ArchiveReader::~ArchiveReader()
{
    // After a block read the device can lie beyond the bytes handed out. A failed seek is ignored,
    // as a destructor must not throw.
    if (m_readAhead && !m_deviceOwns && m_device.pos() == m_deviceAt && m_deviceAt != Position())
        (void)m_device.seek(Position());
}

void ArchiveReader::ReadAhead()
{
    if (m_readAhead || m_device.isSequential())
        return;
    m_readAhead = true;
    // The next read or seek thus starts from wherever the device is by then.
    m_deviceOwns = true;
    m_ahead.resize(kReadAheadBytes);
}

void ArchiveReader::takeDevicePosition() const
{
    if (!m_deviceOwns)
        return;
    m_aheadAt = m_device.pos();
    // The block is dropped, since the device may have been moved or written while it was handed
    // out.
    m_aheadFilled = m_aheadUsed = 0;
    m_deviceOwns = false;
}

int64_t ArchiveReader::Position() const
{
    if (!m_readAhead || m_deviceOwns)
        return m_device.pos();
    return m_aheadAt + m_aheadUsed;
}

void ArchiveReader::Seek(int64_t pos)
{
    if (!m_readAhead) {
        if (!m_device.seek(pos))
            throw ArchiveError(ArchiveCause::ReadWrite, "seek failed");
        return;
    }
    takeDevicePosition();
    // Works backwards too, and includes the end: a block at 1000 with 500 bytes filled serves 1000
    // to 1500 without touching the device.
    if (pos >= m_aheadAt && pos <= m_aheadAt + m_aheadFilled) {
        m_aheadUsed = pos - m_aheadAt;
        return;
    }
    // The device goes there when it is read next: skipping from picture to
    // picture moves nothing.
    if (pos < 0)
        throw ArchiveError(ArchiveCause::ReadWrite, "seek failed");
    // A position past the end is accepted; the next read then fails its length check.
    m_aheadAt = pos;
    m_aheadFilled = m_aheadUsed = 0;
}

QIODevice& ArchiveReader::device()
{
    if (m_readAhead && !m_deviceOwns) {
        const int64_t at = Position();
        if (m_device.pos() != at && !m_device.seek(at))
            throw ArchiveError(ArchiveCause::ReadWrite, "seek failed");
        // From here the block counts as stale, and the next read takes its position from the
        // device.
        m_deviceOwns = true;
    }
    return m_device;
}

int64_t ArchiveReader::Remaining() const
{
    // For a sequential device this is only what has arrived so far.
    if (m_device.isSequential())
        return m_device.bytesAvailable();
    m_size = m_device.size();
    return m_size - Position();
}

bool ArchiveReader::Holds(int64_t n) const
{
    // Every read checks its length: against the size last asked, since
    // asking a file costs a system call. A device that grew since then is
    // asked again before the read is refused.
    if (n >= 0 && !m_device.isSequential() && n <= m_size - Position())
        return true;
    return n >= 0 && n <= Remaining();
}

void ArchiveReader::Require(int64_t n) const
{
    if (!Holds(n))
        throw ArchiveError(ArchiveCause::EndOfFile, "unexpected end of data");
}

void ArchiveReader::readRaw(void* data, int64_t size)
{
    if (size <= 0)
        return;
    // Checked before anything moves, so a request past the end leaves the position as it was.
    Require(size);
    if (m_readAhead) {
        readAhead(static_cast<char*>(data), size);
        return;
    }
    if (m_device.read(static_cast<char*>(data), size) != size)
        throw ArchiveError(ArchiveCause::ReadWrite, "read failed: " + m_device.errorString().toStdString());
}

// Hands out the rest of the block, then reads on from the device. With 10 bytes left and 100
// wanted, it copies 10, fills the block anew and takes 90 from it. The rest never exceeds size:
// ReadRaw serves smaller requests itself, and taking over the device's position empties the block.
void ArchiveReader::readAhead(char* out, int64_t size)
{
    takeDevicePosition();
    const int64_t have = m_aheadFilled - m_aheadUsed;
    std::memcpy(out, m_ahead.data() + m_aheadUsed, size_t(have));
    out += have;
    size -= have;
    const int64_t at = m_aheadAt + m_aheadFilled;
    // Set before the device is touched, so that Position() still makes sense if the seek or read
    // throws.
    m_aheadAt = at;
    m_aheadFilled = m_aheadUsed = 0;
    if (m_device.pos() != at && !m_device.seek(at))
        throw ArchiveError(ArchiveCause::ReadWrite, "seek failed");
    m_deviceAt = at;
    const auto failed = [this] {
        return ArchiveError(ArchiveCause::ReadWrite, "read failed: " + m_device.errorString().toStdString());
    };
    // A large read (a picture's bytes) goes straight to its target.
    if (size >= int64_t(m_ahead.size())) {
        const qint64 got = m_device.read(out, size);
        // Noted even after a short read, as the destructor compares it to see whether others moved
        // the device.
        m_deviceAt = m_device.pos();
        if (got != size)
            throw failed();
        m_aheadAt = m_deviceAt;
        return;
    }
    const qint64 got = m_device.read(m_ahead.data(), qint64(m_ahead.size()));
    m_deviceAt = m_device.pos();
    // Near the end of the data a partly filled block is normal; only fewer bytes than were asked
    // for is a failure.
    if (got < size)
        throw failed();
    m_aheadFilled = got;
    std::memcpy(out, m_ahead.data(), size_t(size));
    m_aheadUsed = size;
}

std::string ArchiveReader::ReadBytes(int64_t size)
{
    // Read ahead: there, so no length check and no zeroed string.
    if (size >= 0 && size <= m_aheadFilled - m_aheadUsed && !m_deviceOwns) {
        std::string out(m_ahead.data() + m_aheadUsed, size_t(size));
        m_aheadUsed += size;
        return out;
    }
    // Comes before the allocation, so a damaged length cannot ask for huge memory. A negative size
    // is refused here too.
    Require(size);
    std::string out(static_cast<size_t>(size), '\0');
    ReadRaw(out.data(), size);
    return out;
}

std::string ArchiveReader::ReadString()
{
    bool wide = false;
    uint32_t length = 0;
    for (;;) {
        const uint8_t b = ReadU8();
        if (b < 0xFF) {
            length = b;
            break;
        }
        const uint16_t w = ReadU16();
        // FF FE FF 03 starts a wide text of 3 units, so 6 bytes follow. The second pass of the
        // loop reads that 03.
        if (w == 0xFFFE) {
            // 16-bit text marker: the length follows again in the same forms.
            if (wide)
                throw ArchiveError(ArchiveCause::BadFormat, "repeated text marker");
            wide = true;
            continue;
        }
        if (w < 0xFFFF) {
            length = w;
        } else {
            length = ReadU32();
        }
        break;
    }
    if (!wide)
        return ReadBytes(length);

    // Widened before doubling: 0x80000000 units would wrap to 0 in 32 bits.
    const int64_t bytes = int64_t(length) * 2;
    Require(bytes);
    std::u16string text(length, u'\0');
    ReadRaw(text.data(), bytes);
    return Utf16ToGbk(text);
}

uint32_t ArchiveReader::ReadCount(int minEntrySize)
{
    const uint16_t w = ReadU16();
    const uint32_t count = w < 0xFFFF ? w : ReadU32();
    // With entries of 8 bytes, a count of 1000 needs 8000 bytes left. This lets callers reserve by
    // the count; a minEntrySize of 0 turns the check off.
    if (minEntrySize > 0 && !Holds(int64_t(count) * minEntrySize))
        throw ArchiveError(ArchiveCause::EndOfFile, "count exceeds the data");
    return count;
}

std::vector<QPointF> ArchiveReader::ReadPointArray()
{
    const uint32_t count = ReadCount(8);
    std::vector<QPointF> points;
    points.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const float x = ReadFloat();
        const float y = ReadFloat();
        points.emplace_back(x, y);
    }
    return points;
}

const ArchiveReader::Entry& ArchiveReader::readNewClass()
{
    const uint16_t schema = ReadU16();
    const uint16_t length = ReadU16();
    if (length > kMaxClassNameLength)
        throw ArchiveError(ArchiveCause::BadClass, "class name too long");
    const std::string name = ReadBytes(length);
    const ClassInfo* info = ClassRegistry::Find(name);
    if (!info)
        throw ArchiveError(ArchiveCause::BadClass, "unknown class " + name);
    // A versionable class takes any stored schema, and its ReadRecord is told which one.
    if (!info->versionable && schema != info->schema)
        throw ArchiveError(ArchiveCause::BadSchema, "unexpected schema of " + name);
    if (m_loaded.size() >= kMaxMapCount)
        throw ArchiveError(ArchiveCause::BadFormat, "too many objects");
    m_loaded.push_back(Entry{info, schema, nullptr});
    return m_loaded.back();
}

Serializable* ArchiveReader::ReadObject(bool* created)
{
    if (created)
        *created = false;
    const uint16_t tag = ReadU16();
    uint32_t index;
    bool isClass;
    if (tag == kBigObjectTag) {
        const uint32_t big = ReadU32();
        isClass = (big & kBigClassTag) != 0;
        index = big & ~kBigClassTag;
    } else {
        // kNewClassTag has the class bit as well, so it passes as a class here and is told apart
        // below.
        isClass = (tag & kClassTag) != 0;
        index = tag & ~kClassTag;
    }

    if (!isClass) {
        if (index == kNullTag)
            return nullptr;
        // An index that names a class, or an object whose record failed, has no object and is
        // refused as well.
        if (index >= m_loaded.size() || !m_loaded[index].object)
            throw ArchiveError(ArchiveCause::BadFormat, "bad object reference");
        return m_loaded[index].object;
    }

    // A copy, because m_loaded grows below and in nested records, which can move its entries.
    Entry classEntry;
    if (tag == kNewClassTag) {
        classEntry = readNewClass();
    } else {
        if (index >= m_loaded.size() || !m_loaded[index].cls)
            throw ArchiveError(ArchiveCause::BadFormat, "bad class reference");
        classEntry = m_loaded[index];
    }

    std::unique_ptr<Serializable> object(classEntry.cls->create());
    if (m_loaded.size() >= kMaxMapCount)
        throw ArchiveError(ArchiveCause::BadFormat, "too many objects");
    const size_t slot = m_loaded.size();
    // Entered before its record is read, matching WriteObject, so nested records can refer to this
    // object while it is still half read.
    m_loaded.push_back(Entry{nullptr, 0, object.get()});
    try {
        object->ReadRecord(*this, classEntry.schema);
    } catch (...) {
        // Reached by slot, as the vector may have moved. The object is destroyed as the exception
        // leaves, and a later reference must not find it.
        m_loaded[slot].object = nullptr;
        throw;
    }
    if (created)
        *created = true;
    // m_loaded keeps a plain pointer, so the new owner must keep the object alive while later
    // records may refer to it.
    return object.release();
}

} // namespace platform
