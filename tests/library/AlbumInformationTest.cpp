/*
 * Checks how an album's type, size, page count and binding are shown, and how a typed resolution
 * and a chosen binding get back into the album. The constructor reads the album. Accept parses the
 * resolution and returns an error or nothing, and ApplyTo follows once the text is taken.
 */
#include "LibraryFixtures.h"

#include "document/CAlbumData.h"
#include "library/AlbumInformation.h"

using namespace velmora::test;

TEST(AlbumInformation, ShowsTheAlbumAndItsBinding)
{
    CAlbumData album;
    album.m_typeName = platform::Gbk("12寸横装相册");
    album.m_binding = BindingHardShell;
    album.m_pageWidth = 210;
    album.m_pageHeight = 297;
    album.m_pageCount = 24;
    const AlbumInformation info(album);
    EXPECT_EQ(info.TypeName(), QString::fromUtf8("12寸横装相册"));
    EXPECT_EQ(info.AlbumName(), QString::fromUtf8("我的画册"));
    EXPECT_EQ(info.SizeText(), "210.00 X 297.00");
    EXPECT_EQ(info.PageCountText(), "24");
    EXPECT_FALSE(info.ButterflyEnabled());
    EXPECT_EQ(info.CheckedBinding(), BindingHardShell);

    album.m_typeName = platform::Gbk("12寸竖装相册");
    album.m_pageWidth = 45.5f;
    // The page is taller than wide in both checks, so its orientation does not explain the
    // different answers.
    EXPECT_TRUE(AlbumInformation(album).ButterflyEnabled());
    // The width is padded to six characters, so 45.5 becomes " 45.50".
    EXPECT_EQ(AlbumInformation(album).SizeText(), " 45.50 X 297.00");
}

TEST(AlbumInformation, OkSetsBothResolutionsAndTheSpreadEditFlag)
{
    CAlbumData album;
    album.m_binding = BindingOther;
    AlbumInformation info(album);
    // BindingOther has no check mark of its own: 0 means none is checked, while Binding() still
    // keeps the value.
    EXPECT_EQ(info.CheckedBinding(), 0);
    ASSERT_FALSE(info.Accept(QStringLiteral("200"), album));
    EXPECT_EQ(album.m_resolutionX, 200.0f);
    EXPECT_EQ(album.m_resolutionY, 200.0f);
    EXPECT_EQ(info.Binding(), BindingOther);
    EXPECT_EQ(info.SpreadEditAllowed(), 1);

    info.ChooseBinding(BindingButterfly);
    ASSERT_FALSE(info.Accept(QStringLiteral("300"), album));
    info.ApplyTo(album);
    EXPECT_EQ(album.m_binding, BindingButterfly);
    EXPECT_EQ(album.m_separatePages, 0);
}

TEST(AlbumInformation, ResolutionOfZeroOrBelowIsRefused)
{
    CAlbumData album;
    AlbumInformation info(album);
    for (const char* text : {"0", "-1", "abc", "3001"}) {
        const auto error = info.Accept(QString::fromLatin1(text), album);
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->controlId, 990);
        // Still the value from construction, as a refused text changes nothing.
        EXPECT_EQ(album.m_resolutionX, 300.0f);
    }
}
