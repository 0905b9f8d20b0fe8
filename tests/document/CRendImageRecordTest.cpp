/*
 * Tests how a CRendImage is stored, read back, copied and styled. Bytes builds records by hand in
 * the layouts that older schemas and record tags call for, and RecordTest's read() feeds them to
 * ReadRecord, whose fields, unread byte count and messages are then checked. Embedded pictures end
 * up as streams in a temporary storage that the fixture installs as the document's working storage
 * before a test and withdraws after it. The copy, style and bounds tests share the fixture because
 * the style calls go through Env(), global state that TearDown resets.
 */
#include "ArchiveBytes.h"
#include "Hex.h"
#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "geometry/CFontEllipse.h"
#include "platform/Archive.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QDir>
#include <QPainterPath>

#include <gtest/gtest.h>

using platform::ArchiveReader;
using platform::ArchiveWriter;
using velmora::test::FromHex;
using velmora::test::ToHex;

namespace {

// Builds stored records field by field.
struct Bytes {
    // Read at the end of a chain: the builder methods return the object itself, so Bytes().i(3).b
    // is a finished array, copied out before the temporary goes.
    QByteArray b;
    // Text is one length byte followed by the characters, with no closing zero, so "ver3" takes
    // five bytes. The size is cut to one byte, so this works for short texts; 256 characters would
    // be announced as 0.
    Bytes& s(const std::string& t)
    {
        b.append(char(t.size()));
        b.append(t.data(), qsizetype(t.size()));
        return *this;
    }
    // Numbers go in as the machine holds them in memory. The hand-written hex below has the low
    // byte first, so the two agree on a little-endian machine.
    Bytes& i(int32_t v) { return raw(&v, 4); }
    Bytes& f(float v) { return raw(&v, 4); }
    Bytes& d(double v) { return raw(&v, 8); }
    Bytes& raw(const void* p, int n)
    {
        b.append(static_cast<const char*>(p), n);
        return *this;
    }
    Bytes& hex(const char* h)
    {
        b.append(FromHex(h));
        return *this;
    }
    // Sixteen floats 1..16: photo size, frame, crop, fit, pixel size.
    Bytes& floats16()
    {
        // The value equals the position, so a reader that swaps or skips a float is caught. The
        // frame comes out as x 3, y 4, width 5, height 6, the crop as 7, 8, 9, 10 and the pixel
        // size as 15 and 16.
        for (int k = 1; k <= 16; ++k)
            f(float(k));
        return *this;
    }
    // Two picture references with empty names, 36 bytes together, stand before the element's own
    // tag or name. The first belongs to the mask, as
    // OldPhotoOfTheSecondKindTakesItsNameFromTheMask shows by writing that one out field by field.
    Bytes& refs() { return hex("04 76657233 00 03000000 01000000 01000000").hex("04 76657233 00 03000000 01000000 01000000"); }
};

class RecordTest : public testing::Test {
protected:
    // The working storage is a global pointer and must be set before a record with an embedded
    // picture is read, because the picture is written there as a stream. The fixture keeps the
    // ownership.
    void SetUp() override
    {
        storage = platform::NamedStorage::CreateTemporary();
        SetDocumentWorkingStorage(storage.get());
    }
    // The global pointer is cleared while the storage still lives, as the member is destroyed
    // after TearDown. Resetting Env() keeps a style or change flag set by one test from reaching
    // the next.
    void TearDown() override
    {
        SetDocumentWorkingStorage(nullptr);
        Env().ResetToConstructed();
    }

    // Comparing these bytes compares the stored fields of two elements in one step; fields that
    // are not stored need checks of their own.
    static QByteArray record(const CRendImage& e)
    {
        return velmora::test::WrittenBytes([&](ArchiveWriter& ar) { e.WriteRecord(ar); });
    }
    // Within the read whose context is given, else a read of its own.
    static std::unique_ptr<CRendImage> read(const QByteArray& bytes, int schema, int64_t* left = nullptr,
                                            platform::ReadContext* context = nullptr)
    {
        auto e = std::make_unique<CRendImage>();
        // Built even when the caller passes a context, and the edge below is tied to it. A
        // caller's context carries its renames from one read() to the next, while this one ends
        // with the call.
        platform::ReadContext own;
        const velmora::test::EdgeOfWork edge(own, velmora::test::LastRead());
        // The result is the number of bytes the reader left over. Zero shows that the record was
        // taken to its end; a positive count is what still follows it.
        const qint64 remaining = velmora::test::ReadBytes(bytes, context ? *context : own,
                                                          [&](ArchiveReader& ar) { e->ReadRecord(ar, schema); });
        if (left)
            *left = remaining;
        return e;
    }

    std::unique_ptr<platform::NamedStorage> storage;
    velmora::test::MessageRecorder messages;
};

TEST_F(RecordTest, DefaultPhotoElementRecordBytes)
{
    // The stored form is pinned byte by byte. The 64 zero bytes are the sixteen floats and the 40
    // are the rotation and four angles at 8 bytes apiece. Then come the legacy scale of 1, eleven
    // integers, the empty auxiliary text, quarter turns, shape id -1, combine mode and two 16-bit
    // array counts of 0.
    const QByteArray expected = Bytes()
                                    .refs()
                                    .hex("05 7665723232 00")
                                    .hex(QByteArray(64, '\0').toHex().constData())
                                    .hex(QByteArray(40, '\0').toHex().constData())
                                    .hex("0000803f")
                                    .hex("00000000 00000000 ffffffff 01000000 00000000 00000000 00000000"
                                         "ffffffff 01000000 ffffffff 01000000")
                                    .hex("00 00000000 ffffffff 00000000 0000 0000")
                                    .b;
    EXPECT_EQ(ToHex(record(CRendImage())), ToHex(expected));
}

TEST_F(RecordTest, ElementWithStyleAndOutlineRoundTrips)
{
    CRendImage e;
    e.m_name = "photo.jpg";
    e.m_auxText = "lib";
    // A negative width stands for a frame mirrored from its right edge, so the sign has to survive
    // the round trip.
    e.m_frameX = 10, e.m_frameY = 20, e.m_frameWidth = -300, e.m_frameHeight = 200;
    e.m_cropWidth = 300, e.m_cropHeight = 200;
    e.m_rotation = 12.5, e.m_angleX = 3, e.m_angleY = 4, e.m_angleZ = 5, e.m_angle4 = 6;
    e.m_kind = kElementPhoto, e.m_flipState = 2, e.m_quarterTurns = 3, e.m_clipCombineMode = 4;
    e.m_reserved = {0, 7, 8};
    e.m_storageKind = kImageFromStorage;
    e.m_mask.m_name = "m.png";
    e.m_styles.push_back(std::make_unique<CFontstyle>());
    e.m_styles[0]->m_shadowOn = 1;
    e.m_outline.push_back(std::make_unique<CFontEllipse>());

    QByteArray bytes;
    {
        // This block ends the writer and its buffer before the same bytes are opened for reading.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ArchiveWriter ar(buffer);
        ar.WriteObject(&e);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    ArchiveReader ar(buffer);
    std::unique_ptr<CRendImage> back = ar.ReadOwned<CRendImage>();
    ASSERT_TRUE(back);
    EXPECT_EQ(ar.Remaining(), 0);
    // Writing the read element again must give the same bytes, which covers the stored fields, the
    // style and the outline at once. The next three checks cover fields that reading itself sets:
    // the version of the record, the name kept as the previous name, and the request to render.
    EXPECT_EQ(record(*back), record(e));
    EXPECT_EQ(back->m_recordVersion, 22);
    EXPECT_EQ(back->m_previousName, "photo.jpg");
    EXPECT_EQ(back->m_reRender, 1);
    ASSERT_EQ(back->m_outline.size(), 1u);
    // The outline holds its objects through a base pointer, so the archive must bring back the
    // derived class.
    EXPECT_TRUE(dynamic_cast<CFontEllipse*>(back->m_outline[0].get()));
    EXPECT_TRUE(messages.Messages().isEmpty());
}

// The fields after the 16 floats, by record version.
struct VersionCase {
    // From version 7 on, the tag picks the layout; schema is the stored class schema handed to
    // ReadRecord beside it.
    const char* tag;
    int schema;
    QByteArray tail;
    // Also stands for the other three angles: 0 expects them to be 0 too, otherwise 8, 9 and 10
    // are expected.
    double angleX;
    int combine;
    int quarterTurns;
    int shapeId;
    std::string aux;
    int storageKind;
};

// Fields that a version lacks must come out with a default: angles, combine mode and quarter turns
// 0, shape id -1, auxiliary text empty.
TEST_F(RecordTest, ReadsEveryTaggedForm)
{
    // Transparency, overlay, slot, kind, disabled, flip, style memo, the
    // three reserved values and the storage kind, each distinct.
    auto ints11 = [](Bytes& b) { b.i(11).i(1).i(3).i(1).i(1).i(2).i(9).i(4).i(5).i(6).i(2); };
    // Version 12 has neither the four angles nor the combine mode, 13 and 15 have the angles, and
    // 16 and later have both. With both, the tail is 108 bytes: 40 for rotation and angles, 4 for
    // the scale, 44 for the integers, 4 for the text, 12 for turns, shape id and combine mode, and
    // 4 for the two counts.
    auto modern = [&](bool angles, bool combine) {
        Bytes b;
        b.d(30);
        if (angles)
            b.d(7).d(8).d(9).d(10);
        b.f(1.0f);
        ints11(b);
        b.s("aux").i(1).i(701);
        if (combine)
            b.i(4);
        b.hex("0000 0000");
        return b.b;
    };
    // Versions 7 to 11: rotation, scale, embedded flag 0, transparency,
    // overlay, slot, kind, disabled, flip, style memo (10, 11) or two dropped values.
    auto old = [](int version) {
        Bytes b;
        b.d(30).f(1.0f).i(0).i(11).i(1).i(3).i(1).i(1).i(2);
        if (version < 10)
            b.i(123).f(4.5f);
        else
            b.i(9);
        b.i(4).i(5).i(6).i(2);
        // Of these versions, 10 alone has no auxiliary text, so it leaves before the text is added
        // and its case expects an empty one.
        if (version == 10)
            return b.i(1).i(701).hex("0000 0000").b;
        b.s("aux");
        // Version 7 ends after the text, 8 adds the quarter turns, and 9 adds the shape id and the
        // two array counts.
        if (version >= 8)
            b.i(1);
        if (version >= 9)
            b.i(701);
        if (version >= 9)
            b.hex("0000 0000");
        return b.b;
    };
    // The ver30 row shows that a version above the current 22 is read in the newest layout.
    const VersionCase cases[] = {
        {"ver22", 7, modern(true, true), 7, 4, 1, 701, "aux", 2},
        {"ver30", 7, modern(true, true), 7, 4, 1, 701, "aux", 2},
        {"ver16", 7, modern(true, true), 7, 4, 1, 701, "aux", 2},
        {"ver15", 7, modern(true, false), 7, 0, 1, 701, "aux", 2},
        {"ver13", 6, modern(true, false), 7, 0, 1, 701, "aux", 2},
        {"ver12", 6, modern(false, false), 0, 0, 1, 701, "aux", 2},
        {"ver11", 5, old(11), 0, 0, 1, 701, "aux", 2},
        {"ver10", 5, old(10), 0, 0, 1, 701, "", 2},
        {"ver9", 4, old(9), 0, 0, 1, 701, "aux", 2},
        {"ver8", 4, old(8), 0, 0, 1, -1, "aux", 2},
        {"ver7", 4, old(7), 0, 0, 0, -1, "aux", 2},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.tag);
        const QByteArray bytes = Bytes().refs().s(c.tag).s("name.jpg").floats16().b + c.tail;
        int64_t left = -1;
        auto e = read(bytes, c.schema, &left);
        // Nothing left over proves that the layout chosen had the right length; a wrong choice
        // would leave bytes behind or run into the end.
        EXPECT_EQ(left, 0);
        EXPECT_EQ(e->m_name, "name.jpg");
        EXPECT_EQ(e->m_frameX, 3.0f);
        // The members are listed in stored order, because floats16 wrote 1 to 16 in that order and
        // index k is expected to hold k + 1.
        const float stored[16] = {e->m_photoWidth, e->m_photoHeight, e->m_frameX,     e->m_frameY,
                                  e->m_frameWidth, e->m_frameHeight, e->m_cropX,      e->m_cropY,
                                  e->m_cropWidth,  e->m_cropHeight,  e->m_fitX,       e->m_fitY,
                                  e->m_fitWidth,   e->m_fitHeight,   e->m_pixelWidth, e->m_pixelHeight};
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(stored[k], float(k + 1)) << "float " << k;
        EXPECT_EQ(e->m_rotation, 30.0);
        EXPECT_EQ(e->m_angleX, c.angleX);
        EXPECT_EQ(e->m_clipCombineMode, c.combine);
        EXPECT_EQ(e->m_quarterTurns, c.quarterTurns);
        EXPECT_EQ(e->m_shapeId, c.shapeId);
        EXPECT_EQ(e->m_auxText, c.aux);
        EXPECT_EQ(e->m_storageKind, c.storageKind);
        EXPECT_EQ(e->m_reserved, (std::array<int32_t, 3>{4, 5, 6}));
        EXPECT_EQ(e->m_transparency, 11);
        EXPECT_EQ(e->m_backgroundOverlay, 1);
        EXPECT_EQ(e->m_templateSlot, 3);
        EXPECT_EQ(e->m_kind, kElementPhoto);
        EXPECT_EQ(e->m_disabled, 1);
        EXPECT_EQ(e->m_flipState, 2);
        EXPECT_EQ(e->m_angleY, c.angleX == 0 ? 0.0 : 8.0);
        EXPECT_EQ(e->m_angleZ, c.angleX == 0 ? 0.0 : 9.0);
        EXPECT_EQ(e->m_angle4, c.angleX == 0 ? 0.0 : 10.0);
        EXPECT_EQ(e->m_legacyScale, 1.0f);
        int32_t version = 0;
        EXPECT_TRUE(ParseElementRecordTag(c.tag, &version));
        // Versions 7 to 9 hold two dropped values where 10 and later hold the style memo, so the
        // memo must stay 0 there and not pick up the 123.
        EXPECT_EQ(e->m_styleMemo, version >= 10 ? 9 : 0);
        EXPECT_EQ(e->m_recordVersion, version);
        EXPECT_EQ(e->m_previousName, "name.jpg");
    }
    EXPECT_TRUE(messages.Messages().isEmpty());
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

// Oldest forms: untagged (the first text is the name), the stored schema
// telling which reserved values follow.
Bytes oldestForm(const std::string& name, int kind, int embedded)
{
    Bytes b;
    // After the floats come rotation, legacy scale, the embedded flag, transparency, overlay,
    // slot, kind, disabled, flip and two values the reader drops. How many reserved values follow
    // depends on the schema, so the caller appends them, and after them the picture if one is to
    // follow.
    b.refs().s(name).floats16().d(0).f(2.0f).i(embedded).i(0).i(0).i(-1).i(kind).i(0).i(0).i(5).f(1);
    return b;
}

// Schema 2 stores none of the reserved values, 3 one, 4 two, 5 and 6 three, and 7 adds the storage
// kind. Values not stored keep their defaults of -1, 1 and -1, so schema 3 with a stored 0 gives
// 0, 1, -1. The storage kind stays 1 below schema 7.
TEST_F(RecordTest, UntaggedRecordsByStoredSchema)
{
    struct Case {
        int schema;
        std::vector<int32_t> extra;
        std::array<int32_t, 3> reserved;
        int storageKind;
    };
    const Case cases[] = {
        {2, {}, {-1, 1, -1}, 1},          {3, {0}, {0, 1, -1}, 1},
        {4, {0, 5}, {0, 5, -1}, 1},       {5, {0, 5, 6}, {0, 5, 6}, 1},
        {6, {0, 5, 6}, {0, 5, 6}, 1},     {7, {0, 5, 6, 2}, {0, 5, 6}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        // "cover.jpg" holds "ver" but is a name, not a tag.
        Bytes b = oldestForm("cover.jpg", kElementArtFont, 0);
        for (int32_t v : c.extra)
            b.i(v);
        int64_t left = -1;
        auto e = read(b.b, c.schema, &left);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(e->m_recordVersion, 0);
        EXPECT_EQ(e->m_name, "cover.jpg");
        EXPECT_EQ(e->m_frameWidth, 5.0f);
        EXPECT_EQ(e->m_reserved, c.reserved);
        EXPECT_EQ(e->m_storageKind, c.storageKind);
        EXPECT_EQ(e->m_legacyScale, 2.0f);
    }
    EXPECT_FALSE(velmora::test::LastReadFailed());

    // An unknown schema marks the load as failed, says so, and reading goes on.
    auto e = read(oldestForm("a.jpg", kElementArtFont, 0).b, 9);
    EXPECT_TRUE(velmora::test::LastReadFailed());
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("图片格式错误!")});
    EXPECT_EQ(e->m_name, "a.jpg");
}

TEST_F(RecordTest, TaggedVersionsBelowSevenFollowTheStoredSchema)
{
    // "ver5" of schema 5: a name, then the oldest layout and three reserved values.
    Bytes five;
    // The tag is followed by the real name, and from there on the record is in the untagged form.
    // The stored schema, here 5, decides that three reserved values end it.
    five.refs().s("ver5").s("five.jpg").floats16().d(0).f(1).i(0).i(0).i(0).i(-1).i(kElementPhoto).i(0).i(0).i(5).f(1);
    five.i(4).i(5).i(6);
    int64_t left = -1;
    auto a = read(five.b, 5, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(a->m_recordVersion, 5);
    EXPECT_EQ(a->m_name, "five.jpg");
    EXPECT_EQ(a->m_reserved, (std::array<int32_t, 3>{4, 5, 6}));
    EXPECT_EQ(a->m_reRender, 1);

    // "ver3" of schema 7: the reserved values and the storage kind.
    Bytes three;
    three.refs().s("ver3").s("s.jpg").floats16().d(0).f(1).i(0).i(0).i(0).i(-1).i(kElementPhoto).i(0).i(0).i(5).f(1);
    // Schema 7 adds the storage kind as a fourth value, although the tag says version 3.
    three.i(4).i(5).i(6).i(2);
    auto b = read(three.b, 7, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(b->m_name, "s.jpg");
    EXPECT_EQ(b->m_storageKind, kImageFromStorage);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(RecordTest, OldSchemasEmbedThePhotoOfTheSecondKindOnlyFromSchemaSix)
{
    // Schema 5: a photo of the second kind carries no picture even when
    // its flag says so; the bytes after the record stay unread.
    const QByteArray tail = Bytes().i(3).b + "abc";
    Bytes five = oldestForm("b.jpg", kElementPhoto2, 1);
    five.i(0).i(5).i(6);
    int64_t left = -1;
    auto a = read(five.b + tail, 5, &left);
    EXPECT_EQ(left, tail.size());
    EXPECT_TRUE(storage->StreamNames().empty());

    // Schema 6: the picture follows and becomes a stream.
    Bytes six = oldestForm("b.jpg", kElementPhoto2, 1);
    six.i(0).i(5).i(6);
    auto b = read(six.b + tail, 6, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(b->m_storageKind, kImageFromStorage);
    // The new name is twelve characters made from the time plus the extension of the old name. The
    // twelve differ from run to run, so the check skips them.
    EXPECT_EQ(b->m_name.substr(12), ".jpg");
    EXPECT_EQ(storage->OpenStream(b->m_name)->readAll(), QByteArray("abc"));
}

TEST_F(RecordTest, SchemaOneRebuildsTheFrameAboutItsCentre)
{
    // Frame 3, 4, 5 x 6 (centre 5.5, 7); crop 9 x 10; legacy scale 2.
    auto e = read(oldestForm("a.jpg", kElementPhoto, 0).b, 1);
    EXPECT_EQ(e->m_frameWidth, 18.0f);
    EXPECT_EQ(e->m_frameHeight, 20.0f);
    EXPECT_FLOAT_EQ(e->m_frameX, 5.5f - 9);
    EXPECT_FLOAT_EQ(e->m_frameY, 7.0f - 10);
    EXPECT_EQ(e->m_reRender, 1);
}

TEST_F(RecordTest, EmbeddedPhotosBecomeStreamsAndLaterReferencesFindThem)
{
    // A file photo with its picture: a stream named by the time.
    const QByteArray first = oldestForm("C:\\p\\a.jpg", kElementPhoto, 1).i(0).i(5).i(6).b + Bytes().i(3).b + "abc";
    platform::ReadContext context; // one read (one album) holds all three
    auto a = read(first, 5, nullptr, &context);
    EXPECT_EQ(a->m_storageKind, kImageFromStorage);
    EXPECT_EQ(a->m_name.substr(12), ".jpg");
    EXPECT_EQ(storage->OpenStream(a->m_name)->readAll(), QByteArray("abc"));

    // The same photo again without its picture takes the stream.
    const QByteArray again = oldestForm("C:\\p\\a.jpg", kElementPhoto, 0).i(0).i(5).i(6).b;
    auto b = read(again, 5, nullptr, &context);
    EXPECT_EQ(b->m_name, a->m_name);
    EXPECT_EQ(b->m_storageKind, kImageFromStorage);
    // Another read does not take this one's renames.
    EXPECT_EQ(read(again, 5)->m_name, "C:\\p\\a.jpg");

    // A stream photo whose name is taken gets an "overlapfile" name.
    Bytes taken = oldestForm(a->m_name, kElementPhoto, 1);
    // After the three reserved values come the storage kind 2, which schema 7 stores, then the
    // picture's length 2 and its two bytes.
    taken.i(0).i(5).i(6).i(2).i(2).raw("xy", 2);
    auto c = read(taken.b, 7, nullptr, &context);
    EXPECT_EQ(c->m_name, "overlapfile");
    EXPECT_EQ(c->m_storageKind, kImageFromStorage);
    EXPECT_EQ(storage->OpenStream("overlapfile")->readAll(), QByteArray("xy"));
    // The rename is noted under the old stream name, so a later reference to that name in the same
    // read leads to the new stream.
    EXPECT_EQ(context.FindImageRename(a->m_name), "overlapfile");
}

TEST_F(RecordTest, EmbeddedPhotoWhoseStreamCannotBeMadeKeepsItsReferenceAndIsReported)
{
    // The storage's folder is gone (an unplugged drive): no stream can be made.
    ASSERT_TRUE(QDir(storage->Path()).removeRecursively());
    const QByteArray bytes = oldestForm("C:\\p\\a.jpg", kElementPhoto, 1).i(0).i(5).i(6).b + Bytes().i(3).b + "abc";
    int64_t left = -1;
    platform::ReadContext context;
    auto e = read(bytes, 5, &left, &context);
    EXPECT_EQ(left, 0); // the archive stays in step
    EXPECT_EQ(e->m_name, "C:\\p\\a.jpg");
    // Nothing was saved, so the photo must not be marked as a stream and no rename may be noted; a
    // later reference would otherwise point at a stream that does not exist.
    EXPECT_EQ(e->m_storageKind, kImageFromFile);
    EXPECT_EQ(context.FindImageRename("C:\\p\\a.jpg"), "");
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("照片文件出现异常，本画册将有部分照片未载入")});
}

TEST_F(RecordTest, OldPhotoOfTheSecondKindTakesItsNameFromTheMask)
{
    for (int mode : {1, 2}) {
        Bytes b;
        // The mask's reference is written out here: its own tag and name, a 3, the mode under test
        // and a 1. Mode 2 makes the photo a stream, mode 1 a file. The name stored for the element
        // itself, "ignored", is dropped.
        b.s("ver3").s("kept.jpg").i(3).i(mode).i(1).hex("04 76657233 00 03000000 01000000 01000000");
        b.s("ignored").floats16().d(0).f(1).i(0).i(0).i(0).i(-1).i(kElementPhoto2).i(0).i(0).i(5).f(1);
        b.i(0).i(5).i(6); // schema 5: three reserved values
        auto e = read(b.b, 5);
        EXPECT_EQ(e->m_name, "kept.jpg");
        EXPECT_EQ(e->m_storageKind, mode == 2 ? kImageFromStorage : kImageFromFile);
        // The mask has to give the name up, or the photo would be masked with itself.
        EXPECT_TRUE(e->m_mask.m_name.empty());
    }
}

TEST_F(RecordTest, NullEntriesOfStoredArraysAreDropped)
{
    // A hand-made record whose style array holds a null object and whose
    // outline array holds two.
    QByteArray bytes = record(CRendImage());
    // The default record ends with two 16-bit counts of 0. They are replaced by a count of 1 with
    // one null object and a count of 2 with two, a null object being a 16-bit 0.
    bytes.chop(4);
    bytes += FromHex("0100 0000 0200 0000 0000");
    int64_t left = -1;
    auto e = read(bytes, 7, &left);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(e->m_styles.empty());
    EXPECT_TRUE(e->m_outline.empty());
    // Making a first style relies on the list being truly empty; the count of 1 shows that no null
    // entry stayed beside it.
    e->CopyStyleToCurrent();
    EXPECT_EQ(e->m_styles.size(), 1u);
}

TEST_F(RecordTest, DamagedRecordIsReported)
{
    QByteArray bytes = record(CRendImage());
    // The last 17 bytes of the record follow the eleven integers, so cutting 30 removes 13 bytes
    // of the integers too and ends the record in the middle of the eighth. The reader must say so
    // and mark the read as failed.
    bytes.chop(30);
    auto e = read(bytes, 7);
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("图片格式错误!")});
    EXPECT_TRUE(velmora::test::LastReadFailed());
}

// A tag needs the letters, at least one digit and nothing else, because in untagged records the
// same place holds a file name: "ver1.jpg" must stay a name. A number too large for 32 bits is
// held at INT32_MAX and does not wrap round.
TEST(RecordTagTest, OnlyVerAndDigitsIsATag)
{
    int32_t v = -1;
    EXPECT_TRUE(ParseElementRecordTag("ver22", &v));
    EXPECT_EQ(v, 22);
    EXPECT_TRUE(ParseElementRecordTag("ver99999999999", &v));
    EXPECT_EQ(v, INT32_MAX);
    for (const char* name : {"cover.jpg", "ver", "version.jpg", "ver1.jpg", "a_ver2", ""})
        EXPECT_FALSE(ParseElementRecordTag(name, &v)) << name;
}

// ---------------------------------------------------------------- copying

class CopyTest : public RecordTest {};

// Clone leaves the matrix out and CopyTo copies it into an object of the target's own. Both bring
// over unstored state such as the previous name, the render rectangle and the pending requests.
TEST_F(CopyTest, CloneLeavesTheMatrixCopyToCopiesIt)
{
    CRendImage e;
    e.m_name = "a.jpg";
    e.m_frameWidth = 40;
    e.m_matrix = std::make_unique<QTransform>(QTransform().rotate(30));
    e.m_styles.push_back(std::make_unique<CFontstyle>());
    e.m_outline.push_back(std::make_unique<CFontEllipse>());
    e.m_cachedPicture = CRendImage::NewElementPicture(4, 3);
    // A marked pixel lets the later checks tell a copied picture from a blank one of the same
    // size.
    e.m_cachedPicture.setPixel(1, 1, 0xFF102030);
    e.m_activeHandle = 2;
    e.m_enteredPoints = {QPointF(1, 2)};
    // Copied although never stored.
    e.m_previousName = "prev.jpg";
    e.m_anchorX = 1.5f, e.m_anchorY = 2.5f;
    e.m_recentreRequest = 1;
    e.m_renderX = -3, e.m_renderY = -4, e.m_renderWidth = 50, e.m_renderHeight = 60;
    e.m_refitPending = 1;
    e.m_reRender = 1;
    // Used for the clone and for the CopyTo target, since comparing record() output cannot see
    // these fields.
    auto unstoredCopied = [&](const CRendImage& c) {
        EXPECT_EQ(c.m_previousName, "prev.jpg");
        EXPECT_EQ(c.m_anchorX, 1.5f);
        EXPECT_EQ(c.m_anchorY, 2.5f);
        EXPECT_EQ(c.m_recentreRequest, 1);
        EXPECT_EQ(QRectF(c.m_renderX, c.m_renderY, c.m_renderWidth, c.m_renderHeight), QRectF(-3, -4, 50, 60));
        EXPECT_EQ(c.m_refitPending, 1);
        EXPECT_EQ(c.m_reRender, 1);
    };

    const std::unique_ptr<CRendImage> clone = e.Clone();
    EXPECT_FALSE(clone->m_matrix);
    EXPECT_EQ(record(*clone), record(e));
    EXPECT_EQ(clone->m_cachedPicture, e.m_cachedPicture);
    EXPECT_NE(clone->m_styles[0].get(), e.m_styles[0].get());
    EXPECT_EQ(clone->m_activeHandle, -1); // editing state is not copied
    EXPECT_TRUE(clone->m_enteredPoints.empty());
    unstoredCopied(*clone);

    CRendImage target;
    // The target starts with a style that CopyTo must keep: one of its own and one copied make
    // two.
    target.m_styles.push_back(std::make_unique<CFontstyle>());
    e.CopyTo(target);
    ASSERT_TRUE(target.m_matrix);
    EXPECT_NE(target.m_matrix.get(), e.m_matrix.get());
    EXPECT_EQ(*target.m_matrix, *e.m_matrix);
    EXPECT_EQ(target.m_styles.size(), 2u); // appended, as copies
    EXPECT_EQ(target.m_outline.size(), 1u);
    EXPECT_EQ(target.m_cachedPicture.pixel(1, 1), 0xFF102030u);
    // With this five-letter name, 200 bytes are 36 for the two references, 6 for the tag, 6 for
    // the name, 64 for the floats, 40 for rotation and angles, 4 for the scale and 44 for the
    // integers. The style count, which differs, lies beyond them.
    EXPECT_EQ(record(target).mid(0, 200), record(e).mid(0, 200)); // the stored part, up to the arrays
    unstoredCopied(target);

    // A source without a picture leaves the target none of its own.
    CRendImage bare;
    bare.CopyTo(target);
    EXPECT_TRUE(target.m_cachedPicture.isNull());
}

// ---------------------------------------------------------------- styles

TEST_F(CopyTest, StyleCopyCreatesTheFirstRunAndApplyTakesFlaggedAttributes)
{
    CEnvParam& env = Env();
    CRendImage e;
    e.m_shapeId = 703;
    e.m_styleMemo = 4;
    // The element has no style, so the call first gives it one with fill mode -1, dash 5, width 10
    // and shadow offset 20, then puts that style, the shape id and the memo into Env().
    e.CopyStyleToCurrent();
    ASSERT_EQ(e.m_styles.size(), 1u);
    EXPECT_EQ(e.m_styles[0]->m_fillMode, -1);
    EXPECT_EQ(e.m_styles[0]->m_lineDash, 5);
    EXPECT_EQ(e.m_styles[0]->m_lineWidth, 10.0f);
    EXPECT_EQ(e.m_styles[0]->m_shadowOffsetX, 20.0f);
    EXPECT_EQ(env.m_pCurrentStyle->m_lineWidth, 10.0f);
    EXPECT_EQ(env.m_artShapeId, 703);
    EXPECT_EQ(env.m_styleMemo, 4);

    // Applying to an element without a style keeps the format being applied.
    CRendImage bare;
    // The call above left width 10 in the current style. If making the missing style went through
    // CopyStyleToCurrent, it would write 10 over this 3 before the flagged width is taken.
    env.m_pCurrentStyle->m_lineWidth = 3.0f;
    env.m_changeFlags[ChangeLineWidth] = 1;
    bare.ApplyCurrentStyle(0);
    ASSERT_EQ(bare.m_styles.size(), 1u);
    EXPECT_EQ(bare.m_styles[0]->m_lineWidth, 3.0f);
    EXPECT_EQ(bare.m_styles[0]->m_lineDash, 5);
}

TEST_F(CopyTest, ApplyFlagTable)
{
    struct Case {
        // The index in m_changeFlags. change edits the current style or Env(), and took tells
        // whether an element shows that edit; it must be false for an element that was not
        // flagged, so the values differ from those a fresh style starts with.
        int flag;
        std::function<void(CFontstyle&)> change;
        std::function<bool(const CRendImage&)> took;
    };
    auto s0 = [](const CRendImage& e) -> const CFontstyle& { return *e.m_styles[0]; };
    // Some flags do more than set their attribute. Taking the line colour (8) also turns dash 5
    // into 0, taking the shadow colour (12) turns the shadow on, and taking the style memo (18)
    // restores the previous photo name and sets the transparency back from 30 to 0.
    const Case cases[] = {
        {2, [](CFontstyle& c) { c.m_charSpacing = 77; }, [&](const CRendImage& e) { return s0(e).m_charSpacing == 77; }},
        {3, [](CFontstyle& c) { c.SetFaceName("Face"); }, [&](const CRendImage& e) { return s0(e).FaceName() == "Face"; }},
        {4, [](CFontstyle& c) { c.m_font.lfHeight = 55; }, [&](const CRendImage& e) { return s0(e).m_font.lfHeight == 55; }},
        {5, [](CFontstyle& c) { c.m_font.lfWeight = 700; }, [&](const CRendImage& e) { return s0(e).m_font.lfWeight == 700; }},
        {6, [](CFontstyle& c) { c.m_font.lfItalic = 1; }, [&](const CRendImage& e) { return s0(e).m_font.lfItalic == 1; }},
        {7, [](CFontstyle& c) { c.m_fillMode = 4; c.m_hatchStyle = 9; },
         [&](const CRendImage& e) { return s0(e).m_fillMode == 4 && s0(e).m_hatchStyle == 9; }},
        {8, [](CFontstyle& c) { c.m_lineColor = 0x123456; },
         [&](const CRendImage& e) { return s0(e).m_lineColor == 0x123456 && s0(e).m_lineDash == 0; }},
        {9, [](CFontstyle& c) { c.m_lineDash = 3; }, [&](const CRendImage& e) { return s0(e).m_lineDash == 3; }},
        {10, [](CFontstyle& c) { c.m_lineWidth = 2.5f; }, [&](const CRendImage& e) { return s0(e).m_lineWidth == 2.5f; }},
        {11, [](CFontstyle& c) { c.m_transparency = 40; }, [&](const CRendImage& e) { return s0(e).m_transparency == 40; }},
        {12, [](CFontstyle& c) { c.m_shadowColor = 0xABCDEF; },
         [&](const CRendImage& e) { return s0(e).m_shadowColor == 0xABCDEF && s0(e).m_shadowOn == 1; }},
        {13, [](CFontstyle& c) { c.m_shadowOn = 1; }, [&](const CRendImage& e) { return s0(e).m_shadowOn == 1; }},
        {14, [](CFontstyle& c) { c.m_shadowOffsetX = -3; }, [&](const CRendImage& e) { return s0(e).m_shadowOffsetX == -3; }},
        {15, [](CFontstyle& c) { c.m_shadowOffsetY = 8; }, [&](const CRendImage& e) { return s0(e).m_shadowOffsetY == 8; }},
        {16, [](CFontstyle& c) { c.m_shadowTransparency = 10; },
         [&](const CRendImage& e) { return s0(e).m_shadowTransparency == 10; }},
        {17, [](CFontstyle& c) { c.m_shadowSoftness = 9; }, [&](const CRendImage& e) { return s0(e).m_shadowSoftness == 9; }},
        {18, [](CFontstyle&) { Env().m_styleMemo = 6; },
         [](const CRendImage& e) { return e.m_styleMemo == 6 && e.m_name == "orig.jpg" && e.m_transparency == 0; }},
        {19, [](CFontstyle& c) { c.m_sameHeight = 1; }, [&](const CRendImage& e) { return s0(e).m_sameHeight == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        Env().ResetToConstructed();
        CRendImage e;
        e.m_name = "processed.jpg";
        e.m_previousName = "orig.jpg";
        e.m_transparency = 30;
        // This loads the current style and the shape id in Env() from the element, so the edit and
        // the shape id 704 have to come after it.
        e.CopyStyleToCurrent();
        c.change(*Env().m_pCurrentStyle);
        Env().m_artShapeId = 704;

        // The copy is made before e is changed, and the flag is set after this trial, so the same
        // current style is offered twice: once without its flag and once with it.
        CRendImage unflagged;
        e.CopyTo(unflagged);
        unflagged.ApplyCurrentStyle(0);
        EXPECT_FALSE(c.took(unflagged)) << "taken without its flag";

        Env().m_changeFlags[c.flag] = 1;
        e.ApplyCurrentStyle(0);
        EXPECT_TRUE(c.took(e));
        // The shape id is taken beside whichever attribute is flagged. The flags are then cleared,
        // so a later apply does not repeat the change.
        EXPECT_EQ(e.m_shapeId, 704);
        for (int32_t f : Env().m_changeFlags)
            EXPECT_EQ(f, 0);
    }
}

// ---------------------------------------------------------------- bounds

TEST_F(CopyTest, BoundsGrowByTheLineAndTheShadow)
{
    CRendImage e;
    // The width of 5 brings in the rule for narrow photos, and the height of 200 is what the
    // shadow offsets scale with.
    e.m_frameX = 100, e.m_frameY = 100, e.m_frameWidth = 5, e.m_frameHeight = 200;
    EXPECT_EQ(e.GetBounds({-1, -2, 3, 4}).left, -1); // no style: the input

    e.m_styles.push_back(std::make_unique<CFontstyle>()); // solid fill, solid line of width 1
    // The pen is the line width plus one, 2 here. Above and below, half of it lies outside the
    // frame, which gives 1; sideways the narrow photo gets the whole 2.
    const ElementMargins m = e.GetBounds({});
    EXPECT_FLOAT_EQ(m.left, -2.0f); // a 5-unit-wide photo: line width + 1
    EXPECT_FLOAT_EQ(m.right, 2.0f);
    EXPECT_FLOAT_EQ(m.top, -1.0f); // the widened path: half the pen
    EXPECT_FLOAT_EQ(m.bottom, 1.0f);

    // Dash 5 adds no line, so the right and top margins fall to 0 and the shadow alone remains: 20
    // to the left and 10 down, which makes the left margin minus twice the bottom one.
    e.m_styles[0]->m_lineDash = 5;
    e.m_styles[0]->m_shadowOn = 1;
    e.m_styles[0]->m_shadowOffsetX = -20;
    e.m_styles[0]->m_shadowOffsetY = 10;
    const ElementMargins s = e.GetBounds({});
    EXPECT_GT(0.0f, s.left);
    EXPECT_EQ(s.right, 0.0f);
    EXPECT_FLOAT_EQ(s.left, -2 * s.bottom);
    EXPECT_EQ(s.top, 0.0f);
}

// ---------------------------------------------------------------- pictures

TEST_F(CopyTest, PictureBookkeeping)
{
    CRendImage e;
    e.m_name = "photo.jpg";
    e.m_mask.m_name = "mask.png", e.m_mask.m_mode = 2;
    e.m_frame.m_name = "frame\\f.png"; // library picture
    e.m_styles.push_back(std::make_unique<CFontstyle>());
    e.m_styles[0]->m_texture.m_name = "tex.jpg";
    e.m_styles[0]->m_texture.m_mode = 2;
    // The lists come in with the photo already noted, and it must not be added twice. The mask and
    // the texture are added, while the frame's library picture is left out.
    std::vector<std::string> names{"photo.jpg"};
    std::vector<uint32_t> kinds{1};
    e.CollectImageFiles(names, kinds);
    EXPECT_EQ(names, (std::vector<std::string>{"photo.jpg", "mask.png", "tex.jpg"}));

    // Equal-length lists: the photo matches the last pair.
    e.RenameImageFiles({"mask.png", "tex.jpg", "photo.jpg"}, {"s1", "s2", "s3"});
    EXPECT_EQ(e.m_name, "s3");
    EXPECT_EQ(e.m_previousName, "photo.jpg");
    EXPECT_EQ(e.m_storageKind, kImageFromStorage);
    EXPECT_EQ(e.m_mask.m_name, "s1");
    EXPECT_EQ(e.m_styles[0]->m_texture.m_name, "s2");

    e.m_disabled = 1;
    names.clear();
    kinds.clear();
    e.CollectImageFiles(names, kinds);
    EXPECT_TRUE(names.empty());
}

TEST_F(CopyTest, FitImageRectCentresTheCropKeepingItsAspect)
{
    CRendImage e;
    e.m_photoWidth = 200, e.m_photoHeight = 100;
    // A negative width makes the rectangle run left from x = 10, covering -90 to 10. The 200 x 100
    // photo fits the 100 x 100 square as 100 x 50, and half of the remaining 50 moves it down: 10
    // + 25 = 35.
    e.FitImageRect(1, 10, 10, -100, 100);
    EXPECT_FLOAT_EQ(e.m_cropX, 10 - 100);
    EXPECT_FLOAT_EQ(e.m_cropY, 35);
    EXPECT_FLOAT_EQ(e.m_cropWidth, 100);
    EXPECT_FLOAT_EQ(e.m_cropHeight, 50);
    EXPECT_EQ(e.m_fitWidth, e.m_cropWidth);
    EXPECT_EQ(e.m_reRender, 1);
}

} // namespace
