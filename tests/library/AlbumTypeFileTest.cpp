/*
 * Checks the stored list of album types, both as raw bytes and through a save and load.
 * SaveAlbumTypes writes a tag, a count, the records and then one icon entry per type;
 * LoadAlbumTypes reads the records whose display order reaches a minimum, and LoadAlbumTypeIcons
 * copies the icon bytes into a storage under names made from their position. Icons come from
 * picture files, a given icon source or the type file itself, depending on the save. Several tests
 * cut or patch the saved bytes to see what the reader refuses.
 */
#include "Hex.h"
#include "LibraryFixtures.h"

#include "library/AlbumTypeFile.h"
#include "platform/NamedStorage.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using namespace velmora::test;

namespace {

class AlbumTypeFile : public LibraryTest {};

// The icon bytes of a file's entries, by position.
QByteArray icon(const QString& path, int k)
{
    // The list can stay empty, since the icons are copied whether or not a type matches them.
    AlbumTypeList none;
    auto storage = platform::NamedStorage::CreateTemporary();
    LoadAlbumTypeIcons(storage.get(), path, none);
    auto stream = storage->OpenStream("albumthumbfile" + std::to_string(k) + ".jpg");
    // Tells a stream that does not exist from an empty one, which is what a type without an icon
    // has.
    return stream ? stream->readAll() : QByteArray("missing");
}

QString writePicture(const QTemporaryDir& dir, const char* name, int w, int h, QColor color)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(color);
    const QString path = dir.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(picture.save(path));
    return path;
}

} // namespace

TEST_F(AlbumTypeFile, DefaultListIsWrittenInTheStoredFieldOrder)
{
    AlbumTypeList list;
    FillDefaultAlbumTypes(list);
    ASSERT_TRUE(SaveAlbumTypes(list, nullptr));
    const QByteArray bytes = readFile(albumTypeFile());
    const QByteArray head = FromHex("0e 616c62756d7468756d627665723108000000");
    const QByteArray record0 = FromHex(R"(
        0c3132b4e7cafad7b0cfe0b2e100000000000000000100000000000000000000
        008eb2fac6b7b0e6c3e6bdcfb4f3a3accacabacfc2c3d3cea1a2b6f9cdafb3c9
        b3a4bcc7c2bcb5c8bccdc4eed0d4cfe0b2e10d0ad7eec9d93230d2b3a3acb2c9
        d3c3bafbb5fbbcb0d3b2bfc7beabd7b0cab1d2b3c3e6b2bbd2cbb3acb9fd3530
        d2b30d0abfc9b2c9d3c3bafbb5fbbeabd7b0a1a2d3b2bfc7beabd7b0a1a2cede
        cfdfbdbad7b0bcb0ccfac8a6bcf2d7b0100000000300000014000000a8000000
        0a00000000005243008094433c00000014000000000096430000964301000000
        01000000010000000000000000)");
    EXPECT_EQ(ToHex(bytes.left(head.size() + record0.size())), ToHex(head + record0));
    // Eight entries without icons close the file: empty key, length 0.
    EXPECT_TRUE(bytes.endsWith(FromHex("08000000 0d") + ".thumbfile2.0" + FromHex("00 00000000").repeated(8)));

    AlbumTypeList read;
    ASSERT_TRUE(LoadAlbumTypes(read, -1));
    ASSERT_EQ(read.size(), 8u);
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, list[i].name);
        EXPECT_EQ(read[i].description, list[i].description);
        EXPECT_EQ(read[i].pageWidth, list[i].pageWidth);
        EXPECT_EQ(read[i].butterflyAllowed, list[i].butterflyAllowed);
        EXPECT_EQ(read[i].displayOrder, int(i));
        EXPECT_EQ(read[i].builtIn, 1);
    }
}

TEST_F(AlbumTypeFile, FileEndingInsideTheSecondRecordIsUnreadable)
{
    AlbumTypeList list;
    FillDefaultAlbumTypes(list);
    ASSERT_TRUE(SaveAlbumTypes(list, nullptr));
    const QByteArray whole = readFile(albumTypeFile());
    // head 19 bytes, record 0 is 237 bytes: cut 40 bytes into record 1.
    writeFile(albumTypeFile(), whole.left(19 + 237 + 40));
    // The count still says 8, but 296 - 19 = 277 bytes are left for records, little more than one
    // of them.
    AlbumTypeList eight;
    EXPECT_FALSE(LoadAlbumTypes(eight, 0)) << "eight records can't fit";
    QByteArray two = whole.left(19 + 237 + 40);
    // Byte 15 is the low byte of the count, behind the 15 bytes of the tag. With 2 there instead
    // of 8 the reader gets past the count, takes record 0 and fails inside record 1.
    two[15] = 2;
    writeFile(albumTypeFile(), two);

    AlbumTypeList read;
    EXPECT_FALSE(LoadAlbumTypes(read, 0));
    // A failed load can leave records in the list, so the return value has to be checked before
    // the list is used.
    EXPECT_EQ(read.size(), 1u) << "the caller drops it for the built-in list";
}

TEST_F(AlbumTypeFile, TagIsNotComparedAndTheMinimumOrderFilters)
{
    AlbumTypeList list;
    FillDefaultAlbumTypes(list);
    list[1].displayOrder = -1;
    list[6].displayOrder = -1;
    ASSERT_TRUE(SaveAlbumTypes(list, nullptr));
    QByteArray bytes = readFile(albumTypeFile());
    // Six bytes take the place of fifteen: a length of 5 and five characters. The count moves from
    // offset 15 to offset 6, so the load succeeds only if the reader goes by the stored length of
    // the tag.
    bytes.replace(0, 15, QByteArray("\x05hello", 6));
    writeFile(albumTypeFile(), bytes);

    AlbumTypeList offered, all;
    EXPECT_TRUE(LoadAlbumTypes(offered, 0));
    EXPECT_TRUE(LoadAlbumTypes(all, -1));
    EXPECT_EQ(offered.size(), 6u);
    EXPECT_EQ(all.size(), 8u);
    EXPECT_EQ(names(offered), "12寸竖装相册;10寸方形相册;8寸竖装相册;8寸横装相册;8寸台历;A3海报;");
}

TEST_F(AlbumTypeFile, NoTypeOfferedReadsAsAnEmptyList)
{
    AlbumTypeList list;
    FillDefaultAlbumTypes(list);
    for (tagALBUMTYPE& t : list)
        t.displayOrder = -1;
    ASSERT_TRUE(SaveAlbumTypes(list, nullptr));
    // Starts with one entry, so the check below also shows that loading empties the list.
    AlbumTypeList read{tagALBUMTYPE{}};
    EXPECT_TRUE(LoadAlbumTypes(read, 0));
    EXPECT_TRUE(read.empty());
}

TEST_F(AlbumTypeFile, CountBeyondTheFileIsRefusedBeforeReading)
{
    // A one-character tag, then a count far beyond the 100 bytes that follow.
    writeFile(albumTypeFile(), FromHex("01 41 ffffff7f") + QByteArray(100, '\0'));
    AlbumTypeList read;
    EXPECT_FALSE(LoadAlbumTypes(read, -1));
    writeFile(albumTypeFile(), FromHex("01 41 ffffffff"));
    EXPECT_FALSE(LoadAlbumTypes(read, -1));
    QFile::remove(albumTypeFile());
    EXPECT_FALSE(LoadAlbumTypes(read, -1)) << "no file";
}

TEST_F(AlbumTypeFile, IconsAreCarriedOverAcrossTwoSaves)
{
    QTemporaryDir dir;
    AlbumTypeList list;
    FillDefaultAlbumTypes(list);
    list[2].iconFile = platform::LocalPathToStored(writePicture(dir, "wide.png", 300, 150, Qt::red));
    list[5].iconFile = platform::LocalPathToStored(writePicture(dir, "tall.png", 50, 200, Qt::blue));
    ASSERT_TRUE(SaveAlbumTypes(list, nullptr));

    // The picture files became 100 x 100 JPEG icons, white where the fitted
    // picture does not reach.
    EXPECT_EQ(icon(albumTypeFile(), 0), QByteArray());
    const QByteArray wide = icon(albumTypeFile(), 2);
    const QImage wideIcon = QImage::fromData(wide, "JPEG");
    ASSERT_EQ(wideIcon.size(), QSize(100, 100));
    // 300 x 150 fits as 100 x 50, about rows 25 to 74, so (50, 50) lies in the picture and (50, 5)
    // above it. Pure red has no blue in it, so a high blue value means white. JPEG is lossy, hence
    // limits instead of exact colours.
    EXPECT_GT(qRed(wideIcon.pixel(50, 50)), 200);
    EXPECT_GT(qBlue(wideIcon.pixel(50, 5)), 200) << "above the fitted picture";
    const QByteArray tall = icon(albumTypeFile(), 5);
    const QImage tallIcon = QImage::fromData(tall, "JPEG");
    // 50 x 200 fits as 25 x 100, about columns 37 to 62, which leaves (5, 50) white.
    EXPECT_GT(qBlue(tallIcon.pixel(50, 50)), 200);
    EXPECT_GT(qRed(tallIcon.pixel(5, 50)), 200) << "beside the fitted picture";

    // The manager's round: read the list, save it. The picture files may go.
    QFile::remove(dir.filePath("wide.png"));
    QFile::remove(dir.filePath("tall.png"));
    AlbumTypeList second;
    ASSERT_TRUE(LoadAlbumTypes(second, -1));
    // With the pictures gone and no icon source, the bytes can come only from the type file, so
    // the save has to fetch them before it replaces that file.
    ASSERT_TRUE(SaveAlbumTypes(second, nullptr));
    EXPECT_EQ(second[2].iconFile, "albumthumbfile2.jpg");
    EXPECT_EQ(icon(albumTypeFile(), 2), wide);
    EXPECT_EQ(icon(albumTypeFile(), 5), tall);

    const QByteArray afterSecond = readFile(albumTypeFile());
    AlbumTypeList third;
    ASSERT_TRUE(LoadAlbumTypes(third, -1));
    ASSERT_TRUE(SaveAlbumTypes(third, nullptr));
    EXPECT_EQ(readFile(albumTypeFile()), afterSecond) << "an unchanged list writes the same file";
}

TEST_F(AlbumTypeFile, IconEntryMatchesOnlyTheTypeAtItsPosition)
{
    AlbumTypeList list;
    FillDefaultAlbumTypes(list);
    auto source = platform::NamedStorage::CreateTemporary();
    source->CreateStream("a.jpg")->write("AAAA");
    list[0].iconFile = "a.jpg";
    ASSERT_TRUE(SaveAlbumTypes(list, source.get()));

    AlbumTypeList swapped;
    FillDefaultAlbumTypes(swapped);
    swapped[1].iconFile = "a.jpg";
    auto storage = platform::NamedStorage::CreateTemporary();
    LoadAlbumTypeIcons(storage.get(), albumTypeFile(), swapped);
    EXPECT_EQ(swapped[1].iconFile, "a.jpg") << "the key is at position 0";
    EXPECT_EQ(storage->OpenStream("albumthumbfile0.jpg")->readAll(), "AAAA") << "copied all the same";
    for (const tagALBUMTYPE& t : swapped)
        EXPECT_EQ(t.notInStoredFile, 0);
}

TEST_F(AlbumTypeFile, PackIconsComeFromTheIconSourceAndNamesAreNeverOpenedAsFiles)
{
    QTemporaryDir dir;
    AlbumTypeList list;
    FillDefaultAlbumTypes(list);
    ASSERT_TRUE(SaveAlbumTypes(list, nullptr));

    auto pack = platform::NamedStorage::CreateTemporary();
    pack->CreateStream("p.jpg")->write("PACKICON");
    tagALBUMTYPE packed = MakeCustomAlbumType(8);
    packed.name = platform::Gbk("包内画册");
    packed.iconFile = "p.jpg";
    tagALBUMTYPE planted = packed;
    planted.name = platform::Gbk("另一画册");
    planted.iconFile = platform::LocalPathToStored(writePicture(dir, "secret.png", 10, 10, Qt::green));
    // The picture exists by now, and IconsAreCarriedOverAcrossTwoSaves shows that such a path is
    // read when no icon source is given. With a source, names are looked up there, so both entries
    // end up empty.
    list[3].iconFile = platform::LocalPathToStored(dir.filePath("secret.png"));
    list.push_back(packed);
    list.push_back(planted);
    ASSERT_TRUE(SaveAlbumTypes(list, pack.get()));

    auto storage = platform::NamedStorage::CreateTemporary();
    AlbumTypeList read;
    ASSERT_TRUE(LoadAlbumTypes(read, -1));
    ASSERT_EQ(read.size(), 10u);
    LoadAlbumTypeIcons(storage.get(), albumTypeFile(), read);
    EXPECT_EQ(storage->OpenStream("albumthumbfile8.jpg")->readAll(), "PACKICON");
    EXPECT_EQ(storage->StreamSize("albumthumbfile9.jpg"), 0);
    EXPECT_EQ(storage->StreamSize("albumthumbfile3.jpg"), 0);
}

TEST_F(AlbumTypeFile, FailedSaveIsReportedAndLeavesTheFile)
{
    AlbumTypeList list;
    FillDefaultAlbumTypes(list);
    ASSERT_TRUE(SaveAlbumTypes(list, nullptr));
    const QByteArray before = readFile(albumTypeFile());

    // The target's folder can't take the temporary sibling.
    const QString folder = QFileInfo(albumTypeFile()).absolutePath();
    const QString moved = folder + ".moved";
    ASSERT_TRUE(QDir().rename(folder, moved));
    // A plain file now has the folder's name, so no file can be created below it.
    ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly));
    // The shorter list differs from the file, so a write that went through would show.
    list.pop_back();
    EXPECT_FALSE(SaveAlbumTypes(list, nullptr));
    QFile::remove(folder);
    ASSERT_TRUE(QDir().rename(moved, folder));
    EXPECT_EQ(readFile(albumTypeFile()), before);

    AlbumTypeList none;
    // An empty list counts as saved but leaves the old file, so it cannot be used to clear the
    // stored types.
    EXPECT_TRUE(SaveAlbumTypes(none, nullptr)) << "nothing to write";
    EXPECT_EQ(readFile(albumTypeFile()), before);
}
