#pragma once

#include "platform/ArchiveError.h"
#include "platform/ReadContext.h"
#include "platform/Serializable.h"

#include <QPointF>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QIODevice;

namespace platform {

// Writes the stored-object encoding: little-endian numbers, length-prefixed
// GBK strings, counts, and objects with class tags and back-references that
// share one index counter starting at 1. Failures throw ArchiveError.
class ArchiveWriter {
public:
    // A write of its own (the writer keeps its context).
    explicit ArchiveWriter(QIODevice& device);
    // Part of a write whose context the caller made.
    ArchiveWriter(QIODevice& device, WriteContext& context);
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // What this write keeps for itself, for every record writer in it.
    WriteContext& Context() { return m_context ? *m_context : m_ownContext; }

    void WriteU8(uint8_t v);
    void WriteI16(int16_t v);
    void WriteU16(uint16_t v);
    void WriteI32(int32_t v);
    void WriteU32(uint32_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteRaw(const void* data, int64_t size);
    void WriteString(std::string_view gbk);
    void WriteCount(uint32_t count);
    void WritePointArray(const std::vector<QPointF>& points);

    // nullptr writes the null tag; an object already written writes its index.
    void WriteObject(const Serializable* object);
    template <class T>
    void WriteObjectArray(const std::vector<T>& objects)
    {
        WriteCount(static_cast<uint32_t>(objects.size()));
        for (const auto& o : objects)
            WriteObject(&*o);
    }

    QIODevice& device() { return m_device; }

private:
    void writeClass(const ClassInfo& info);
    void writeIndexTag(uint32_t index, uint32_t flag);

    QIODevice& m_device;
    uint32_t m_nextIndex = 1;
    std::unordered_map<const void*, uint32_t> m_stored; // objects and classes
    WriteContext m_ownContext;
    WriteContext* m_context = nullptr;
};

// Reads what ArchiveWriter writes, plus the 16-bit text string form. Every
// length and count is checked against what remains of the input before
// anything is allocated; damaged input throws ArchiveError, never crashes.
class ArchiveReader {
public:
    // A read of its own (the reader keeps its context).
    explicit ArchiveReader(QIODevice& device);
    // Part of a read whose context the caller made.
    ArchiveReader(QIODevice& device, ReadContext& context);
    // Leaves the device where the reader is, unless it was moved meanwhile.
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // From here on a random-access device is read in blocks of the
    // reader's own (a record of many small fields costs a device call a
    // field otherwise); the device is where the reader is again whenever
    // device() is asked for. No effect on a sequential device.
    void ReadAhead();
    // Where the next byte is read, in the device.
    int64_t Position() const;
    // Reads on from pos; throws ReadWrite when the device cannot go there.
    void Seek(int64_t pos);

    // What this read keeps for itself, for every record reader in it.
    ReadContext& Context() { return m_context ? *m_context : m_ownContext; }

    int64_t Remaining() const;
    // Whether n more bytes can be read (n >= 0), as Require checks it: the
    // device is asked only when the size it last gave is too small.
    [[nodiscard]] bool Holds(int64_t n) const;
    // Throws EndOfFile unless n more bytes can be read.
    void Require(int64_t n) const;

    // Here, so that a field already read ahead costs no call: a record is
    // read as many small fields.
    uint8_t ReadU8() { return readScalar<uint8_t>(); }
    int16_t ReadI16() { return readScalar<int16_t>(); }
    uint16_t ReadU16() { return readScalar<uint16_t>(); }
    int32_t ReadI32() { return readScalar<int32_t>(); }
    uint32_t ReadU32() { return readScalar<uint32_t>(); }
    float ReadFloat() { return readScalar<float>(); }
    double ReadDouble() { return readScalar<double>(); }
    void ReadRaw(void* data, int64_t size)
    {
        // Bytes already read ahead are there: no length check needed.
        if (size > 0 && size <= m_aheadFilled - m_aheadUsed && !m_deviceOwns) {
            std::memcpy(data, m_ahead.data() + m_aheadUsed, size_t(size));
            m_aheadUsed += size;
            return;
        }
        readRaw(data, size);
    }
    std::string ReadBytes(int64_t size);
    std::string ReadString();
    // A count that is also checked against the input, assuming every entry
    // takes at least minEntrySize bytes.
    uint32_t ReadCount(int minEntrySize = 1);
    std::vector<QPointF> ReadPointArray();

    // Returns the object (nullptr for the null tag). created says whether it
    // was made now (the caller then owns it) or is a back-reference.
    Serializable* ReadObject(bool* created = nullptr);

    // An object that is owned by its reader: a back-reference is a format
    // error, and so is an object of another class than T.
    template <class T>
    std::unique_ptr<T> ReadOwned()
    {
        bool created = false;
        Serializable* raw = ReadObject(&created);
        if (!raw)
            return nullptr;
        if (!created)
            throw ArchiveError(ArchiveCause::BadFormat, "unexpected back-reference");
        std::unique_ptr<Serializable> holder(raw);
        T* typed = dynamic_cast<T*>(raw);
        if (!typed)
            throw ArchiveError(ArchiveCause::BadClass, std::string("unexpected class ") + raw->GetClassInfo().name);
        holder.release();
        return std::unique_ptr<T>(typed);
    }

    template <class T>
    std::vector<std::unique_ptr<T>> ReadOwnedArray()
    {
        const uint32_t count = ReadCount(2);
        std::vector<std::unique_ptr<T>> out;
        out.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(ReadOwned<T>());
        return out;
    }

    // The device, where the reader is; moved or read through it, the
    // reader goes on from where it is left.
    QIODevice& device();

    // The version of the data being read, as its container's header gives
    // it (album data, clipboard container); records whose layout depends on
    // it ask here. Empty until a container sets it.
    void SetDataVersion(std::string version) { m_dataVersion = std::move(version); }
    const std::string& DataVersion() const { return m_dataVersion; }

private:
    struct Entry {
        const ClassInfo* cls = nullptr; // a class entry
        int schema = 0;
        Serializable* object = nullptr; // an object entry
    };
    const Entry& readNewClass();
    // The stored encoding is little-endian, as this machine (Archive.cpp).
    template <class T>
    T readScalar()
    {
        T v;
        ReadRaw(&v, sizeof v);
        return v;
    }
    // ReadRaw of what was not read ahead.
    void readRaw(void* data, int64_t size);
    void readAhead(char* out, int64_t size);
    // The device's position is the reader's again (device() was asked).
    void takeDevicePosition() const;

    QIODevice& m_device;
    mutable int64_t m_size;      // of a random-access device, as last asked
    // Read ahead: m_ahead holds the device's bytes from m_aheadAt, of which
    // m_aheadUsed are read; the device lies at m_deviceAt, unless the
    // device was handed out (m_deviceOwns), whose position then counts.
    bool m_readAhead = false;
    mutable bool m_deviceOwns = false;
    std::vector<char> m_ahead;
    mutable int64_t m_aheadAt = 0;
    mutable int64_t m_aheadFilled = 0;
    mutable int64_t m_aheadUsed = 0;
    int64_t m_deviceAt = 0;
    std::vector<Entry> m_loaded; // index 0 is the null entry
    std::string m_dataVersion;
    ReadContext m_ownContext;
    ReadContext* m_context = nullptr;
};

} // namespace platform
