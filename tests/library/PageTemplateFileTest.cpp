/*
 * Checks how ReadPageTemplate decodes page-template files of different versions and reports
 * damaged ones, and which sample album FindSampleAlbum picks for a template's folder. A test
 * describes a file in a TemplateSpec, TemplateBytes turns it into bytes, and the reader gets the
 * path together with a temporary storage, fills a PageTemplate and returns a status. Embedded
 * pictures go into that storage, so tests look there as well as at the decoded fields.
 */
#include "library/PageTemplateFile.h"

#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/StorageNameHelpers.h"
#include "platform/NamedStorage.h"

#include "Hex.h"
#include "MessageRecorder.h"
#include "PageTemplateTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::test;

namespace {

// GoogleTest builds a new fixture for each test, so a stream name taken in one test is free again
// in the next.
class PageTemplateFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests use m_dir and
        // m_storage without checking them again.
        ASSERT_TRUE(m_dir.isValid());
        m_storage = platform::NamedStorage::CreateTemporary();
        ASSERT_TRUE(m_storage);
    }
    // Calls with the default name overwrite the same t.mbk, so a caller must read the file before
    // its next Write, as the loop over the versions does.
    QString Write(const TemplateSpec& spec, const QString& name = QStringLiteral("t.mbk"))
    {
        const QString path = m_dir.filePath(name);
        WriteBytesTo(path, TemplateBytes(spec));
        return path;
    }
    // Encodes the same small image on each call, so a test can call it again to get the bytes it
    // expects back from the storage.
    static QByteArray Png()
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<platform::NamedStorage> m_storage;
    // Tests expect this to stay empty even for damaged files: the reader hands its message back
    // through a parameter and shows nothing itself.
    MessageRecorder m_messages;
};

} // namespace

// The smallest file of the oldest versioned form, byte for byte.
TEST_F(PageTemplateFileTest, EmptyVersion10TemplateIsExact)
{
    // Numbers are little-endian: 100.0f is 0x42c80000 and so appears as 00 00 c8 42. A string
    // starts with a length byte, 0b for the 11 characters of the version, and an array with a
    // 16-bit count.
    const QByteArray bytes = FromHex("01 00 00 00  00 00 c8 42  00 00 48 42" // kind 1, 100 x 50
                                     "0b 56 65 72 73 69 6f 6e 20 31 2e 30"   // "Version 1.0"
                                     "01 54"                                 // album type "T"
                                     "00 00  00 00 00 00  00 00"             // slotList, int32, elements
                                     "02 00 00 00 00 00");                   // two empty backgrounds
    TemplateSpec spec;
    spec.version = "Version 1.0";
    // The test writer is compared with the literal bytes first, and the reader then gets the
    // literal bytes. The two checks stay independent, so matching mistakes in writer and reader
    // cannot hide each other.
    EXPECT_EQ(ToHex(TemplateBytes(spec)), ToHex(bytes));

    const QString path = m_dir.filePath("v1.mbk");
    WriteBytesTo(path, bytes);
    PageTemplate t;
    ASSERT_EQ(ReadPageTemplate(path, m_storage.get(), t), TemplateReadStatus::Read);
    EXPECT_EQ(t.pageKind, 1);
    EXPECT_EQ(t.pageWidth, 100.0f);
    EXPECT_EQ(t.pageHeight, 50.0f);
    EXPECT_EQ(t.version, "Version 1.0");
    EXPECT_EQ(t.albumTypeName, "T");
    EXPECT_FALSE(t.hasBackgroundColour);
    EXPECT_FALSE(t.hasCrossPageEditing);
    EXPECT_FALSE(t.hasBasePicture);
    EXPECT_TRUE(t.hasBackgrounds);
    EXPECT_TRUE(t.content->m_templateSlots.empty());
    EXPECT_TRUE(t.content->m_elements.empty());
}

// Every version decodes field for field; old versions' colour comes with
// red and blue exchanged.
TEST_F(PageTemplateFileTest, EveryVersionDecodesItsFields)
{
    struct Case {
        const char* version;
        bool colour, cross, base, backgrounds;
    };
    // The colour exists only in versions 2.0 to 2.2, the cross-page flag from 2.1 on and the base
    // picture from 2.3 on. The form without a version has none of these and no backgrounds either.
    const Case cases[] = {
        {"Version 1.0", false, false, false, true}, {"Version 2.0", true, false, false, true},
        {"Version 2.1", true, true, false, true},   {"Version 2.2", true, true, false, true},
        {"Version 2.3", false, true, true, true},   {"Version 3", false, true, true, true},
        {"", false, false, false, false},
    };
    const auto slot = MakeSlot(10, 20, 30, 40, 100, 50, 4, 1, 2);
    const auto element = MakeElement(5, 6, 7, 8, 3);
    const auto background = MakeElement(0, 0, 100, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TemplateSpec spec;
        spec.kind = 5;
        spec.version = c.version;
        // The spec keeps plain pointers, so slot, element and background are made outside the loop
        // and outlive each Write.
        spec.slotList = {slot.get()};
        spec.elements = {element.get()};
        spec.background1 = background.get();
        PageTemplate t;
        ASSERT_EQ(ReadPageTemplate(Write(spec), m_storage.get(), t), TemplateReadStatus::Read);
        EXPECT_EQ(t.pageKind, 5);
        EXPECT_EQ(t.pageWidth, 100.0f);
        EXPECT_EQ(t.version, c.version);
        EXPECT_EQ(t.albumTypeName, *c.version ? "T" : "");
        EXPECT_EQ(t.hasBackgroundColour, c.colour);
        if (c.colour) {
            // The spec's 0x00112233 comes back with its lowest and third bytes exchanged, while 22
            // stays in the middle. The style's fill colour checked below is stored in its own
            // record and comes back unchanged.
            EXPECT_EQ(t.backgroundColour, 0x00332211u);
        }
        EXPECT_EQ(t.hasCrossPageEditing, c.cross);
        EXPECT_EQ(t.content->m_crossPageEditing, c.cross ? 1 : 0);
        EXPECT_EQ(t.hasBasePicture, c.base);
        if (c.base) {
            EXPECT_EQ(t.content->m_basePictureLayout, 2);
            EXPECT_EQ(t.content->m_basePicture.m_name, "base.jpg");
            EXPECT_EQ(t.content->m_pageStyle.m_fillColor, 0x00445566u);
        }
        ASSERT_EQ(t.content->m_templateSlots.size(), 1u);
        EXPECT_EQ(t.content->m_templateSlots[0]->m_x, 10.0f);
        EXPECT_EQ(t.content->m_templateSlots[0]->m_reserved1, 2);
        ASSERT_EQ(t.content->m_elements.size(), 1u);
        EXPECT_EQ(t.content->m_elements[0]->m_frameWidth, 7.0f);
        EXPECT_EQ(t.content->m_elements[0]->m_reserved[2], 3);
        EXPECT_EQ(t.hasBackgrounds, c.backgrounds);
        // The spec sets only background1, so the first entry is written as a null object. It must
        // still take its place, or the second background would land at index 0.
        EXPECT_FALSE(t.content->m_backgrounds[0]);
        EXPECT_EQ(t.content->m_backgrounds[1] != nullptr, c.backgrounds);
    }
    EXPECT_TRUE(m_messages.Messages().isEmpty());
}

// "Version 3" pictures land in new streams and the references follow them:
// a picture of a file gets a time name, a stream keeps its name unless taken.
TEST_F(PageTemplateFileTest, EmbeddedPicturesAreRenamedIntoTheStorage)
{
    // Occupies the name before the read, which forces the embedded picture of the same name to be
    // stored under another one.
    ASSERT_TRUE(m_storage->CreateStream("taken.png"));
    auto element = MakeElement(0, 0, 10, 10);
    element->m_name = "taken.png";
    element->m_storageKind = kImageFromStorage;
    auto fromFile = MakeElement(0, 0, 10, 10);
    fromFile->m_mask.m_name = "c:\\pictures\\mask.png";
    fromFile->m_mask.m_sourceKind = kImageFromFile;
    fromFile->m_mask.m_mode = 0;
    TemplateSpec spec;
    spec.elements = {element.get(), fromFile.get()};
    // The names repeat exactly what the element, the mask and the base picture refer to; that
    // match lets the reader carry a new stream name over to the reference.
    spec.pictures = {{"taken.png", 2, Png()}, {"c:\\pictures\\mask.png", 1, Png()}, {"base.jpg", 2, Png()}};
    PageTemplate t;
    ASSERT_EQ(ReadPageTemplate(Write(spec), m_storage.get(), t), TemplateReadStatus::Read);

    const std::string renamed = t.content->m_elements[0]->m_name;
    EXPECT_NE(renamed, "taken.png");
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix "taken" and leaves the rest of the new name open.
    EXPECT_EQ(renamed.rfind("taken", 0), 0u) << renamed;
    EXPECT_TRUE(StorageElementExists(*m_storage, renamed));
    const CResImage& mask = t.content->m_elements[1]->m_mask;
    EXPECT_NE(mask.m_name, "c:\\pictures\\mask.png");
    // Only the length is compared, 12 digits of time plus 4 characters of extension, 16 in all,
    // because the time itself differs on each run.
    EXPECT_EQ(mask.m_name.size(), std::string("yymmddHHMMSS.jpg").size()) << mask.m_name;
    EXPECT_EQ(mask.m_sourceKind, kImageFromStorage);
    EXPECT_TRUE(StorageElementExists(*m_storage, mask.m_name));
    // Free name: kept.
    EXPECT_EQ(t.content->m_basePicture.m_name, "base.jpg");
    EXPECT_TRUE(StorageElementExists(*m_storage, "base.jpg"));
    auto stream = m_storage->OpenStream("base.jpg");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->readAll(), Png());
}

// A file cut anywhere is an error with the end-of-file message, never a
// crash; pictures read before the cut do not stay in the storage.
TEST_F(PageTemplateFileTest, TruncatedFileIsDamagedAndLeavesNoStreams)
{
    const auto slot = MakeSlot(10, 20, 30, 40, 100, 50, 4);
    const auto element = MakeElement(5, 6, 7, 8);
    const auto background = MakeElement(0, 0, 100, 50);
    TemplateSpec spec;
    spec.slotList = {slot.get()};
    spec.elements = {element.get()};
    spec.background0 = background.get();
    spec.pictures = {{"one.png", 2, Png()}, {"two.png", 2, Png()}};
    const QByteArray whole = TemplateBytes(spec);
    const QString path = m_dir.filePath("cut.mbk");
    // Cuts fall at 1, 8, 15 and so on, always short of the whole file. The step of 7 keeps the
    // loop short and still lands inside numbers, strings and objects as well as between them.
    for (qsizetype cut = 1; cut < whole.size(); cut += 7) {
        SCOPED_TRACE(cut);
        WriteBytesTo(path, whole.left(cut));
        PageTemplate t;
        QString message;
        ASSERT_EQ(ReadPageTemplate(path, m_storage.get(), t, &message), TemplateReadStatus::Damaged);
        EXPECT_EQ(message, QStringLiteral("文件格式错误!"));
        EXPECT_TRUE(t.content->m_elements.empty());
        // Pictures are the last block of the file, so only late cuts reach them. When the cut
        // falls within two.png, one.png has already been read in full and must be gone again. The
        // storage is shared by all rounds, so a leftover would also fail the later ones.
        EXPECT_EQ(StorageElementExists(*m_storage, "one.png"), 0);
        EXPECT_EQ(StorageElementExists(*m_storage, "two.png"), 0);
    }
    // Nothing is shown by the reader; the caller says it once.
    EXPECT_TRUE(m_messages.Messages().isEmpty());
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

TEST_F(PageTemplateFileTest, OtherDamageHasTheTemplateMessage)
{
    TemplateSpec spec;
    QByteArray bytes = TemplateBytes(spec);
    // The slot array's class tag replaced by an unknown class name.
    const auto slot = MakeSlot(0, 0, 1, 1, 1, 1, 4);
    spec.slotList = {slot.get()};
    bytes = TemplateBytes(spec);
    // The class name stands in the file as plain text. Its replacement has the same 10 characters,
    // so the stored length and the position of everything after it stay right, and the unknown
    // class is the only damage.
    const qsizetype at = bytes.indexOf("CModelArea");
    ASSERT_GT(at, 0);
    bytes.replace(at, 10, "CNoSuchOne");
    const QString path = m_dir.filePath("bad.mbk");
    WriteBytesTo(path, bytes);
    PageTemplate t;
    QString message;
    ASSERT_EQ(ReadPageTemplate(path, m_storage.get(), t, &message), TemplateReadStatus::Damaged);
    EXPECT_EQ(message, QStringLiteral("模板文件出错！"));
    EXPECT_EQ(ReadPageTemplate(m_dir.filePath("missing.mbk"), m_storage.get(), t, &message),
              TemplateReadStatus::NotOpened);
}

TEST_F(PageTemplateFileTest, SampleAlbumOnlyForTheWholeTemplateItem)
{
    const QString sub = m_dir.filePath("set");
    ASSERT_TRUE(QDir().mkpath(sub));
    // The page file is never created: the search needs only its path, to find the folder. The
    // steps below add sample.txt and then sample.vlm, which wins while both exist. An item number
    // other than 0, here -1 and 10, finds nothing even with both present.
    const QString file = sub + "/page.mbk";
    EXPECT_EQ(FindSampleAlbum(file, 0), QString());
    WriteBytesTo(sub + "/sample.txt", "x");
    EXPECT_EQ(FindSampleAlbum(file, 0), sub + "/sample.txt");
    WriteBytesTo(sub + "/sample.vlm", "x");
    EXPECT_EQ(FindSampleAlbum(file, 0), sub + "/sample.vlm");
    EXPECT_EQ(FindSampleAlbum(file, -1), QString());
    EXPECT_EQ(FindSampleAlbum(file, 10), QString());
}
