/*
 * Pins down the binary archive format byte by byte and checks that a reader copes with old,
 * damaged and growing input. Most tests write values through an ArchiveWriter, compare the bytes
 * with a hex string, and read them back through an ArchiveReader; others start from hand-made
 * bytes. Classes and objects share one running index, so the order of writing decides the tags and
 * back-references that the object tests expect. The last tests check how the reader shares a
 * position with its device, with and without reading ahead.
 */
#include "ArchiveBytes.h"
#include "Hex.h"

#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace platform;
using velmora::test::FromHex;
using velmora::test::ToHex;

namespace {

// A versionable class (schema 2) whose schema-1 record lacks the name.
class CTestItem : public Serializable {
    VELMORA_DECLARE_SERIAL(CTestItem)
public:
    int32_t value = 0;
    std::string name;
    int readSchema = -1;
    Serializable* link = nullptr; // not owned

    void WriteRecord(ArchiveWriter& ar) const override
    {
        ar.WriteI32(value);
        ar.WriteString(name);
    }
    // Fields come back in the order they were written. The schema is kept so that a test can see
    // which version the reader passed in, and a schema 1 record leaves the name empty.
    void ReadRecord(ArchiveReader& ar, int schema) override
    {
        readSchema = schema;
        value = ar.ReadI32();
        if (schema >= 2)
            name = ar.ReadString();
    }
};
// The last argument makes the class versionable, so a record with an older schema reaches
// ReadRecord instead of being refused.
VELMORA_IMPLEMENT_SERIAL(CTestItem, 2, true)

class CStrictItem : public Serializable {
    VELMORA_DECLARE_SERIAL(CStrictItem)
public:
    // The single byte 07 is the whole record, which makes it easy to spot at the end of the
    // expected hex strings.
    void WriteRecord(ArchiveWriter& ar) const override { ar.WriteU8(7); }
    void ReadRecord(ArchiveReader& ar, int) override { ar.ReadU8(); }
};
// Not versionable: a record of this class with any schema other than 1 fails with BadSchema.
VELMORA_IMPLEMENT_SERIAL(CStrictItem, 1, false)

template <class F>
QByteArray written(F&& write)
{
    return velmora::test::WrittenBytes(write);
}

template <class F>
void reading(const QByteArray& bytes, F&& read)
{
    velmora::test::ReadBytes(bytes, read);
}

// Runs a read that is expected to fail and returns the cause of its error. If nothing is thrown,
// the test is marked as failed and the value returned is only a filler; the damage table expects
// that cause nowhere.
ArchiveCause causeOf(const QByteArray& bytes, const std::function<void(ArchiveReader&)>& read)
{
    try {
        reading(bytes, read);
    } catch (const ArchiveError& e) {
        return e.cause();
    }
    ADD_FAILURE() << "no error";
    return ArchiveCause::ReadWrite;
}

} // namespace

TEST(Archive, NumbersAreLittleEndian)
{
    const QByteArray bytes = written([](ArchiveWriter& ar) {
        ar.WriteI16(-2);
        ar.WriteI32(0x01020304);
        ar.WriteFloat(1.0f);
        ar.WriteDouble(-2.0);
    });
    // By field: -2 is 0xFFFE and gives fe ff, the integer is reversed to 04 03 02 01, 1.0f is
    // 0x3F800000 and gives 00 00 80 3f, and -2.0 is seven zero bytes followed by c0.
    EXPECT_EQ(ToHex(bytes), "fe ff 04 03 02 01 00 00 80 3f 00 00 00 00 00 00 00 c0");
    reading(bytes, [](ArchiveReader& ar) {
        EXPECT_EQ(ar.ReadI16(), -2);
        EXPECT_EQ(ar.ReadI32(), 0x01020304);
        EXPECT_EQ(ar.ReadFloat(), 1.0f);
        EXPECT_EQ(ar.ReadDouble(), -2.0);
    });
}

// A text length together with the exact bytes expected in front of the text.
struct StringCase {
    size_t length;
    const char* prefix;
};

class ArchiveStringLength : public testing::TestWithParam<StringCase> {};

TEST_P(ArchiveStringLength, PrefixFormAndRoundTrip)
{
    const StringCase c = GetParam();
    const std::string text(c.length, 'a');
    const QByteArray bytes = written([&](ArchiveWriter& ar) { ar.WriteString(text); });
    const QByteArray prefix = FromHex(c.prefix);
    // The total is checked first, so a prefix of the wrong length stops the test before the bytes
    // are compared.
    ASSERT_EQ(bytes.size(), prefix.size() + qsizetype(c.length));
    EXPECT_EQ(ToHex(bytes.left(prefix.size())), ToHex(prefix));
    reading(bytes, [&](ArchiveReader& ar) {
        EXPECT_EQ(ar.ReadString(), text);
        EXPECT_EQ(ar.Remaining(), 0);
    });
}

// The lengths sit on both sides of each change of form. Up to 254 one byte is enough; from 255 an
// ff leads to a 16-bit length, so 300 is ff 2c 01. The 16-bit form stops at 65533, because 0xFFFE
// marks 16-bit text, and 65534 therefore already needs the 32-bit form.
INSTANTIATE_TEST_SUITE_P(Boundaries, ArchiveStringLength,
                         testing::Values(StringCase{0, "00"}, StringCase{254, "fe"}, StringCase{255, "ff ff 00"},
                                         StringCase{300, "ff 2c 01"}, StringCase{65533, "ff fd ff"},
                                         StringCase{65534, "ff ff ff fe ff 00 00"},
                                         StringCase{70000, "ff ff ff 70 11 01 00"}));

TEST(Archive, SixteenBitTextIsReadAsGbk)
{
    // 0xFF, marker 0xFFFE, then the length in characters and UTF-16LE text: "画册A".
    const QByteArray bytes = FromHex("ff fe ff 03 3b 75 8c 51 41 00");
    // The units 0x753B, 0x518C and 0x0041 are the three characters. The result is in GBK, two
    // bytes for each Chinese character and one for the letter.
    reading(bytes, [](ArchiveReader& ar) { EXPECT_EQ(ar.ReadString(), Gbk("画册A")); });
}

TEST(Archive, CountForms)
{
    const QByteArray bytes = written([](ArchiveWriter& ar) {
        ar.WriteCount(0xFFFE);
        ar.WriteCount(0xFFFF);
    });
    // Unlike a string length, a count may use 0xFFFE directly. Only 0xFFFF is the escape, so that
    // value is written as ff ff followed by its 32-bit form.
    EXPECT_EQ(ToHex(bytes), "fe ff ff ff ff ff 00 00");
    reading(bytes, [](ArchiveReader& ar) {
        // The argument is the size of one entry. With 0 the count is accepted although no entries
        // follow it; a real size lets the reader compare the count with the input that is left.
        EXPECT_EQ(ar.ReadCount(0), 0xFFFEu);
        EXPECT_EQ(ar.ReadCount(0), 0xFFFFu);
    });
}

TEST(Archive, ObjectsClassTagsAndBackReferences)
{
    CTestItem first, second;
    first.value = 1;
    first.name = "x";
    second.value = 2;
    // The first object also writes its class: ff ff, schema 2, name length 9 and the name. The
    // second only names the class by index, and the repeated pointer writes no record at all.
    const QByteArray bytes = written([&](ArchiveWriter& ar) {
        ar.WriteObject(&first);
        ar.WriteObject(&second);
        ar.WriteObject(&first);
        ar.WriteObject(nullptr);
    });
    // New class (index 1), object 2; class seen before: 0x8001, object 3;
    // back-reference to object 2; null.
    EXPECT_EQ(ToHex(bytes), "ff ff 02 00 09 00 43 54 65 73 74 49 74 65 6d 01 00 00 00 01 78 "
                            "01 80 02 00 00 00 00 "
                            "02 00 00 00");
    reading(bytes, [](ArchiveReader& ar) {
        auto a = ar.ReadOwned<CTestItem>();
        auto b = ar.ReadOwned<CTestItem>();
        bool created = true;
        // A back-reference returns the object already made and reports that nothing was created,
        // so ownership stays with the first pointer and this one must not be deleted.
        Serializable* again = ar.ReadObject(&created);
        EXPECT_FALSE(created);
        EXPECT_EQ(again, a.get());
        EXPECT_EQ(ar.ReadObject(), nullptr);
        EXPECT_EQ(a->value, 1);
        EXPECT_EQ(a->name, "x");
        EXPECT_EQ(b->value, 2);
        EXPECT_EQ(b->readSchema, 2);
    });
}

TEST(Archive, LargeIndexesUseTheEscape)
{
    // 40000 objects: indexes pass 32766, so late back-references and class
    // tags take the 0x7FFF form.
    std::vector<std::unique_ptr<CTestItem>> items;
    // The class takes index 1 and the objects take 2 to 40001, so the last item's index is 0x9C41.
    for (int i = 0; i < 40000; ++i) {
        items.push_back(std::make_unique<CTestItem>());
        items.back()->value = i;
    }
    CStrictItem late;
    const QByteArray bytes = written([&](ArchiveWriter& ar) {
        for (auto& item : items)
            ar.WriteObject(item.get());
        ar.WriteObject(items.back().get()); // index 40001
        ar.WriteObject(&late);              // new class at 40002, object 40003
        ar.WriteObject(&late);
    });
    // The terms are, in order: escaped back-reference (2 + 4), new-class tag, schema, name length,
    // the 11 letters of the name, the one-byte record, and the second escaped back-reference (2 +
    // 4).
    const QByteArray tail = bytes.right(2 + 4 + 2 + 2 + 2 + 11 + 1 + 2 + 4);
    // The escape 0x7FFF is followed by the full 32-bit index: 40001 is 41 9c 00 00, and 40003 at
    // the very end is 43 9c 00 00.
    EXPECT_EQ(ToHex(tail.left(6)), "ff 7f 41 9c 00 00");
    EXPECT_EQ(ToHex(tail.right(6)), "ff 7f 43 9c 00 00");
    reading(bytes, [&](ArchiveReader& ar) {
        // Keeps the objects alive, because the reference read after the loop has to return the
        // address of the last one.
        std::vector<std::unique_ptr<CTestItem>> back;
        for (int i = 0; i < 40000; ++i)
            back.push_back(ar.ReadOwned<CTestItem>());
        EXPECT_EQ(ar.ReadObject(), back.back().get());
        auto strict = ar.ReadOwned<CStrictItem>();
        EXPECT_EQ(ar.ReadObject(), strict.get());
        EXPECT_EQ(back[39999]->value, 39999);
    });
}

TEST(Archive, LargeClassIndexEscape)
{
    // A class first seen after index 32766 is referred to by 0x7FFF + 0x80000000|index.
    std::vector<std::unique_ptr<CTestItem>> items(33000);
    // These fill the indexes up to 33001, so the next class lands beyond what a short tag can
    // hold.
    for (auto& i : items)
        i = std::make_unique<CTestItem>();
    CStrictItem a, b;
    const QByteArray bytes = written([&](ArchiveWriter& ar) {
        for (auto& item : items)
            ar.WriteObject(item.get());
        ar.WriteObject(&a); // class index 33002
        ar.WriteObject(&b);
    });
    // 33002 is 0x80EA; with the top bit set to mark a class it becomes 0x800080EA, written ea 80
    // 00 80. The final 07 is the record of the second object.
    EXPECT_EQ(ToHex(bytes.right(7)), "ff 7f ea 80 00 80 07");
    reading(bytes, [&](ArchiveReader& ar) {
        // The objects are dropped as soon as they are read. That works here because nothing later
        // in the data refers back to them.
        for (int i = 0; i < 33000; ++i)
            ar.ReadOwned<CTestItem>();
        ar.ReadOwned<CStrictItem>();
        EXPECT_NE(ar.ReadOwned<CStrictItem>(), nullptr);
    });
}

TEST(Archive, VersionableClassReadsOlderSchema)
{
    // Schema 1, the class name and the value 5, with no name field behind it. Reading a name here
    // would run past the end of the input.
    const QByteArray bytes = FromHex("ff ff 01 00 09 00 43 54 65 73 74 49 74 65 6d 05 00 00 00");
    reading(bytes, [](ArchiveReader& ar) {
        auto item = ar.ReadOwned<CTestItem>();
        EXPECT_EQ(item->readSchema, 1);
        EXPECT_EQ(item->value, 5);
        EXPECT_EQ(item->name, "");
    });
}

TEST(Archive, DamagedInputFailsWithItsCause)
{
    const auto readString = [](ArchiveReader& ar) { ar.ReadString(); };
    // The object is deleted at once so that an unexpected success does not leak; deleting a null
    // pointer does nothing.
    const auto readObject = [](ArchiveReader& ar) { delete ar.ReadObject(); };
    const auto readOwned = [](ArchiveReader& ar) { ar.ReadOwned<CTestItem>(); };
    const auto readPoints = [](ArchiveReader& ar) { ar.ReadPointArray(); };
    // The huge sizes show that a length is compared with the input left. The 16-bit text claims
    // 0x7FFFFFFF characters, whose byte length no longer fits a signed 32-bit number, and the
    // point count 0x10000000 would need 2 GiB at 8 bytes a point. The class name length of 64 has
    // no name behind it and still gives BadClass, so it is refused before the name is read.
    struct Case {
        const char* name;
        const char* hex;
        std::function<void(ArchiveReader&)> read;
        ArchiveCause cause;
    } cases[] = {
        {"string longer than input", "05 61 62", readString, ArchiveCause::EndOfFile},
        {"absurd 32-bit string length", "ff ff ff ff ff ff 7f", readString, ArchiveCause::EndOfFile},
        {"absurd 16-bit text length", "ff fe ff ff ff ff ff ff ff 7f 41 00", readString, ArchiveCause::EndOfFile},
        {"truncated length", "ff 01", readString, ArchiveCause::EndOfFile},
        {"strict class, other schema", "ff ff 02 00 0b 00 43 53 74 72 69 63 74 49 74 65 6d 07", readObject,
         ArchiveCause::BadSchema},
        {"unknown class", "ff ff 01 00 04 00 43 4e 6f 70", readObject, ArchiveCause::BadClass},
        {"class name too long", "ff ff 01 00 40 00", readObject, ArchiveCause::BadClass},
        {"reference to nothing", "05 00", readObject, ArchiveCause::BadFormat},
        {"class index never seen", "05 80", readObject, ArchiveCause::BadFormat},
        {"record cut short", "ff ff 02 00 09 00 43 54 65 73 74 49 74 65 6d 01 00", readObject, ArchiveCause::EndOfFile},
        {"wrong class for owner", "ff ff 01 00 0b 00 43 53 74 72 69 63 74 49 74 65 6d 07", readOwned,
         ArchiveCause::BadClass},
        {"point count beyond input", "ff ff 00 00 00 10 00 00 80 3f", readPoints, ArchiveCause::EndOfFile},
    };
    // The trace adds the case name to a failure, which would otherwise show only two causes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(causeOf(FromHex(c.hex), c.read), c.cause);
    }
}

TEST(Archive, PointArrays)
{
    // Points are held as doubles but stored as 32-bit floats. All four numbers are exact as
    // floats, so the round trip compares equal.
    const std::vector<QPointF> points{{1, 2}, {-0.5, 3}};
    const QByteArray bytes = written([&](ArchiveWriter& ar) { ar.WritePointArray(points); });
    // The count 02 00 comes first, then x and y of each point; -0.5 is 00 00 00 bf.
    EXPECT_EQ(ToHex(bytes), "02 00 00 00 80 3f 00 00 00 40 00 00 00 bf 00 00 40 40");
    reading(bytes, [&](ArchiveReader& ar) { EXPECT_EQ(ar.ReadPointArray(), points); });
}

TEST(Archive, ObjectArrays)
{
    std::vector<std::unique_ptr<CTestItem>> items(3);
    for (int i = 0; i < 3; ++i) {
        items[i] = std::make_unique<CTestItem>();
        items[i]->value = i * 10;
    }
    const QByteArray bytes = written([&](ArchiveWriter& ar) { ar.WriteObjectArray(items); });
    reading(bytes, [](ArchiveReader& ar) {
        auto back = ar.ReadOwnedArray<CTestItem>();
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(back[2]->value, 20);
    });
}

namespace {
// Counts how often a reader asks its input for the size.
class SizeCountingBuffer : public QBuffer {
public:
    using QBuffer::QBuffer;
    // Overrides the virtual size call, so requests the reader makes through the device interface
    // are counted as well.
    qint64 size() const override
    {
        ++asked;
        return QBuffer::size();
    }
    // Mutable because the counter changes inside a const method.
    mutable int asked = 0;
};
} // namespace

TEST(Archive, ReaderAsksTheSizeOnceAndAgainOnlyWhenInputGrew)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ArchiveWriter ar(buffer);
        for (int i = 0; i < 1000; ++i)
            ar.WriteI32(i);
    }
    SizeCountingBuffer input(&bytes);
    input.open(QIODevice::ReadWrite);
    ArchiveReader ar(input);
    // Clears what opening the buffer and making the reader added, so the check below covers the
    // reads alone.
    input.asked = 0;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(ar.ReadI32(), i);
    EXPECT_EQ(input.asked, 0);
    // Reaching the end throws but does not spoil the reader: the same object goes on reading once
    // more data is there.
    EXPECT_THROW(ar.ReadI32(), ArchiveError);

    // Written after the reader was made: still read.
    const qint64 at = input.pos();
    input.seek(input.QBuffer::size());
    const int32_t more = 77;
    input.write(reinterpret_cast<const char*>(&more), 4);
    // Reader and test share the device's position, so it has to go back to where the new number
    // starts.
    input.seek(at);
    EXPECT_EQ(ar.ReadI32(), 77);

    // So is a count whose entries came after it.
    {
        // This writer appends at the shared position, directly behind the number just read: a
        // 2-byte count and two integers.
        ArchiveWriter grown(input);
        grown.WriteCount(2);
        grown.WriteI32(5);
        grown.WriteI32(6);
    }
    input.seek(at + 4);
    // Two entries of 4 bytes need 8 bytes, and exactly that many follow. A reader holding on to
    // the old size would refuse the count.
    EXPECT_EQ(ar.ReadCount(4), 2u);
    EXPECT_EQ(ar.ReadI32(), 5);
}

// The same reads, with and without reading ahead: the reader and the device
// it hands out agree on where they are, whatever moved last.
class ArchiveReadAhead : public ::testing::TestWithParam<bool> {};

TEST_P(ArchiveReadAhead, ReaderAndDeviceAgreeOnThePosition)
{
    // Each integer equals its own index, so a value read also tells the position: value n sits at
    // byte 4 * n.
    constexpr int kInts = 20000; // several blocks of read-ahead
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ArchiveWriter ar(buffer);
        for (int i = 0; i < kInts; ++i)
            ar.WriteI32(i);
    }
    QBuffer input(&bytes);
    input.open(QIODevice::ReadWrite);
    {
        ArchiveReader ar(input);
        if (GetParam())
            ar.ReadAhead();
        for (int i = 0; i < 5000; ++i)
            ASSERT_EQ(ar.ReadI32(), i);
        // With reading ahead, the device may already be further on, but the reader reports the
        // position its caller has reached.
        EXPECT_EQ(ar.Position(), 5000 * 4);
        // The jumps go far back, far forward and then a short way on, so the target may lie inside
        // or outside what has been read ahead.
        ar.Seek(10 * 4);
        EXPECT_EQ(ar.ReadI32(), 10);
        ar.Seek(4999 * 4);
        EXPECT_EQ(ar.ReadI32(), 4999);
        ar.Seek(5003 * 4);
        EXPECT_EQ(ar.ReadI32(), 5003);

        // Handing out the device brings it to the reader's logical position: 5003 was read last,
        // so it stands at integer 5004.
        QIODevice& device = ar.device();
        EXPECT_EQ(device.pos(), 5004 * 4);
        int32_t direct = 0;
        ASSERT_EQ(device.read(reinterpret_cast<char*>(&direct), 4), 4);
        EXPECT_EQ(direct, 5004);
        // The direct read took 5004, and the reader has to follow the device instead of returning
        // that number again.
        EXPECT_EQ(ar.ReadI32(), 5005);
        // The device is asked for again because the read in between may have moved it ahead.
        // Skipping ten integers from 5006 leads to 5016.
        ar.device().skip(10 * 4);
        EXPECT_EQ(ar.ReadI32(), 5016);

        std::vector<int32_t> block(6000);
        // The 24000 bytes cover integers 5017 to 11016 in one call, so 11017 are used up in total.
        ar.ReadRaw(block.data(), int64_t(block.size()) * 4);
        EXPECT_EQ(block.front(), 5017);
        EXPECT_EQ(block.back(), 5017 + 5999);
        EXPECT_EQ(ar.Remaining(), (kInts - 11017) * 4);

        ar.Seek((kInts - 1) * 4);
        EXPECT_EQ(ar.ReadI32(), kInts - 1);
        try {
            ar.ReadI32();
            ADD_FAILURE() << "read beyond the end";
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.cause(), ArchiveCause::EndOfFile);
        }

        // Written after the end was met: read on.
        const qint64 at = ar.device().pos();
        input.seek(input.size());
        const int32_t more = 77;
        input.write(reinterpret_cast<const char*>(&more), 4);
        input.seek(at);
        EXPECT_EQ(ar.ReadI32(), 77);
        // Leaves the reader in the middle of the data so that its destructor, at the end of this
        // block, has a position to hand back to the device.
        ar.Seek(3 * 4);
    }
    // A reader that is let go leaves the device where it was reading.
    EXPECT_EQ(input.pos(), 3 * 4);
}

// Runs the same sequence with reading ahead off and on, so both ways have to give identical
// positions and values.
INSTANTIATE_TEST_SUITE_P(Both, ArchiveReadAhead, ::testing::Bool());
