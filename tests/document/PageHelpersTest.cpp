/*
 * Checks three helpers for pages: the geometry of a page within its spread, copying of resource
 * records, and how a read context collects errors. The context keeps the first error it is given
 * and shows its words only on request. The fixture resets Env() around each test and records the
 * messages shown.
 */
#include "document/CAlbumParam.h"
#include "document/CEnvParam.h"
#include "document/ResourceRecords.h"
#include "platform/ArchiveError.h"
#include "platform/ReadContext.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

namespace {

class PageHelpersTest : public testing::Test {
protected:
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }

    velmora::test::MessageRecorder m_messages;
};

} // namespace

TEST_F(PageHelpersTest, PageGeometryHalvesFlyPagesOfBoundAlbums)
{
    CAlbumParam geometry;
    // The spread is 401 x 300 and does not start at the origin, yet page rectangles do. Halving
    // 401 gives 200, so kind 2 covers 0 to 200 and kind 3 takes the wider rest, 200 to 401.
    // Binding 1 or allowing fly pages gives the whole width.
    geometry.m_spreadRect = IntRect{10, 10, 411, 310};
    geometry.m_spreadHeight = 290.0f;
    struct Case {
        int kind;
        int binding;
        int allowFly;
        IntRect rect;
    };
    const Case cases[] = {
        {1, 3, 0, {0, 0, 401, 300}}, {2, 3, 0, {0, 0, 200, 300}}, {3, 3, 0, {200, 0, 401, 300}},
        {3, 1, 0, {0, 0, 401, 300}}, {2, 3, 1, {0, 0, 401, 300}},
    };
    for (const Case& c : cases) {
        geometry.m_pageKind = c.kind;
        EXPECT_EQ(geometry.GetPageRect(c.binding, c.allowFly != 0), c.rect) << c.kind << " " << c.binding << " " << c.allowFly;
    }
    EXPECT_FLOAT_EQ(geometry.GetMmPerPixel(), 290.0f / 300.0f);
    geometry.m_spreadRect = IntRect{};
    // An empty spread has no height to divide by, so the scale falls back to 1.
    EXPECT_EQ(geometry.GetMmPerPixel(), 1.0f);
}

TEST_F(PageHelpersTest, ResourceRecordsCopyEveryField)
{
    tagRESPARAM record;
    // Every string gets a different value, so a field skipped or swapped in copying shows up.
    for (int i = 0; i < tagRESPARAM::kStringCount; ++i)
        record.strings[i] = "s" + std::to_string(i);
    record.numbers = {1, 2, 3, 4};

    EXPECT_EQ(CopyResourceRecord(record), record);
    tagRESPARAM target;
    // Assigning must replace what the target already holds, not just fill empty fields.
    target.strings[5] = "old";
    AssignResourceRecord(target, record);
    EXPECT_EQ(target, record);

    std::vector<tagRESPARAM> list;
    AppendResourceRecord(list, record);
    AppendResourceRecord(list, record);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], record);
}

TEST_F(PageHelpersTest, RecordErrorsAreToldByCauseAndFailTheRead)
{
    using platform::ArchiveCause;
    struct Case {
        ArchiveCause cause;
        const char* message;
    };
    // All cases pass the same words to MarkFailed. The first three causes replace them with a text
    // of their own; the last two show them as given.
    const Case cases[] = {
        {ArchiveCause::DiskFull, "硬盘空间不足!"},
        {ArchiveCause::ReadWrite, "文件格式出错，请确认后再试。"},
        {ArchiveCause::NotFound, "文件格式出错，请确认后再试。"},
        {ArchiveCause::EndOfFile, "页面格式错误!"},
        {ArchiveCause::BadSchema, "页面格式错误!"},
    };
    for (const Case& c : cases) {
        m_messages.Clear();
        platform::ReadContext context;
        context.MarkFailed(platform::ArchiveError(c.cause, "test"), "页面格式错误!");
        // A later report keeps the flag but not its words.
        context.MarkFailed(platform::ArchiveError(ArchiveCause::BadClass, "later"), "图片格式错误!");
        EXPECT_TRUE(context.Failed());
        EXPECT_EQ(context.FirstCause(), c.cause);
        EXPECT_TRUE(m_messages.Messages().isEmpty()) << "a record only marks";
        context.ShowMessageOnce();
        // The second call must add nothing, so the list compared below has exactly one entry.
        context.ShowMessageOnce();
        EXPECT_EQ(m_messages.Messages(), QStringList{QString::fromUtf8(c.message)});
    }
    // Noted without failing (the style record), and a failure without words.
    platform::ReadContext noted;
    noted.NoteError(platform::ArchiveError(ArchiveCause::EndOfFile, "test"), "文件格式错误!");
    EXPECT_FALSE(noted.Failed());
    EXPECT_EQ(noted.Message(), QStringLiteral("文件格式错误!"));
    platform::ReadContext silent;
    silent.MarkFailed();
    EXPECT_TRUE(silent.Failed());
    // The recorder still holds the message of the last case above, which would hide whether this
    // call stays silent.
    m_messages.Clear();
    silent.ShowMessageOnce();
    EXPECT_TRUE(m_messages.Messages().isEmpty());
}
