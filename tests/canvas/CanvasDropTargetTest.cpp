/*
 * Drops library items, files and dragged characters on the canvas and checks what lands on the
 * page, what is copied into the working storage and how many undo steps result. The drag text is
 * tested first, since a library item travels as text made of path, kind and category. The tests of
 * single items then call DropLibraryItem with page coordinates, while those of drags, file lists
 * and characters go through OnDragOver or OnDrop with client points. DropFixture provides
 * temporary folders, a working storage and recorded message boxes; CharacterDropFixture provides a
 * text being typed with part of it dragged out. A refused drop is expected to leave no undo step
 * behind.
 */
#include "MouseFixture.h"
#include "TypedTextFixture.h"

#include "canvas/CanvasDropTarget.h"
#include "canvas/CanvasTemplateReaders.h"
#include "canvas/CharacterClipboard.h"
#include "document/CModelArea.h"
#include "document/CurrentWorkingStorage.h"
#include "document/LibraryDragText.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "tests/document/AlbumFixtures.h"
#include "tests/support/MessageRecorder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// A picture file of the size at the resolution (dots per inch).
QString writePicture(const QString& path, int width, int height, double dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Qt keeps the resolution in whole dots per metre, and an inch is 0.0254 m. 254 dpi gives
    // exactly 10000, while 300 dpi is rounded to 11811, so sizes computed from it are compared
    // with a tolerance.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// The wide album's page (800 x 400 page units for 400 x 200 mm: 2 units a
// millimetre) with a working storage and a folder of library files.
struct DropFixture : MouseFixture {
    DropFixture() : storage(platform::NamedStorage::CreateTemporary()), scope(storage.get())
    {
        Env().m_programFolder = program.path() + "/";
    }
    // The readers are installed outside the fixture, and the tests pass lambdas that refer to
    // their own local variables. Clearing them here keeps a later test from calling into variables
    // that no longer exist.
    ~DropFixture() { SetCanvasTemplateReaders({}); }
    QString Picture(const QString& name, int width, int height, double dpi)
    {
        return writePicture(files.filePath(name), width, height, dpi);
    }
    // Takes a point in page units and an item already split into its parts, so neither the drag
    // text nor the conversion from client points is involved. Category -1 is also what parsing
    // yields when the text names no category.
    bool Drop(const QString& path, int kind, QPointF p, int category = -1)
    {
        return target.DropLibraryItem(LibraryDragItem{path, kind, category}, p);
    }
    int Count() const { return int(controller->Elements().size()); }
    const CRendImage& Last() const { return *controller->Elements().back(); }
    bool StreamExists(const std::string& name) const { return storage->OpenStream(name) != nullptr; }

    // The order of these members matters. `files` is built from the path of `folder`, and `scope`
    // from the pointer held by `storage`; on destruction the reverse order ends the scope before
    // the storage is freed.
    QTemporaryDir folder;
    QDir files{folder.path()};
    QTemporaryDir program;
    std::unique_ptr<platform::NamedStorage> storage;
    ScopedWorkingStorage scope;
    CanvasDropTarget target{*controller};
    velmora::test::MessageRecorder messages;
};

// ------------------------------------------------------------------ the drag text

TEST(LibraryDragText, SplitsAtTheLastCommas)
{
    struct Case {
        QString text;
        std::optional<LibraryDragItem> item;
    };
    // Numbers are taken from the right, and what remains is the path, so commas in the path
    // survive. In "/a,7,6,12" the last two fields are kind and category and the path is "/a,7". In
    // "/a,b.jpg,2" the field before the last is no number, so 2 is the kind. An empty path, an
    // empty number, or a number with a letter or a space before it makes the text invalid.
    const Case cases[] = {
        {"/p/a.jpg,1", LibraryDragItem{"/p/a.jpg", 1, -1}},
        {"/p/a.jpg,1,-1", LibraryDragItem{"/p/a.jpg", 1, -1}},
        {"/t/x.mbk,6,0", LibraryDragItem{"/t/x.mbk", 6, 0}},
        {"/my,photos/2,3/a.jpg,1,-1", LibraryDragItem{"/my,photos/2,3/a.jpg", 1, -1}},
        {"/a,b.jpg,2", LibraryDragItem{"/a,b.jpg", 2, -1}},
        {"/a,7,6,12", LibraryDragItem{"/a,7", 6, 12}},
        {"no comma", std::nullopt},
        {",1", std::nullopt},
        {"/a.jpg,", std::nullopt},
        {"/a.jpg,x1", std::nullopt},
        {"/a.jpg, 1", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(library_drag::Parse(c.text), c.item) << c.text.toStdString();
        if (c.item) {
            // Reading back has to work for "/a,7" too. This depends on the category being written
            // out: with kind 6 and no category, the text "/a,7,6" would read as path "/a", kind 7,
            // category 6.
            EXPECT_EQ(library_drag::Parse(library_drag::Build(*c.item)), c.item) << "built and read back";
        }
    }
}

TEST(LibraryDragText, TheProgramsOwnTypeGoesBeforePlainText)
{
    std::unique_ptr<QMimeData> data(library_drag::MakeMimeData({"/p,q/a.jpg", 3, -1}));
    EXPECT_EQ(data->text(), "/p,q/a.jpg,3,-1");
    // This replaces only the plain text and leaves the program's own format in place. The two now
    // disagree, so the result shows which one is read first.
    data->setText("/other.jpg,1");
    EXPECT_EQ(library_drag::FromMimeData(*data), (LibraryDragItem{"/p,q/a.jpg", 3, -1}));
    QMimeData plain;
    plain.setText("/other.jpg,1");
    EXPECT_EQ(library_drag::FromMimeData(plain), (LibraryDragItem{"/other.jpg", 1, -1}));
}

// ------------------------------------------------------------------ photos

TEST(CanvasDrop, APhotoIsSizedByItsResolution)
{
    DropFixture f;
    const QString path = f.Picture("photo,1.png", 300, 200, 300);
    const int before = f.Undos();
    ASSERT_TRUE(f.Drop(path, 1, {100, 100}));
    const CRendImage& e = f.Last();
    EXPECT_EQ(e.m_kind, kElementPhoto);
    // 300 px at 300 dpi = 25.4 mm, 200 px = 16.93 mm; 2 units a millimetre.
    EXPECT_FLOAT_EQ(e.m_frameX, 100);
    EXPECT_FLOAT_EQ(e.m_frameY, 100);
    EXPECT_NEAR(e.m_frameWidth, 50.8, 1e-3);
    EXPECT_NEAR(e.m_frameHeight, 33.867, 1e-3);
    EXPECT_EQ(e.m_pixelWidth, 300);
    EXPECT_EQ(e.m_storageKind, kImageFromStorage);
    EXPECT_TRUE(f.StreamExists(e.m_name)) << "the photo was copied into the working storage";
    // The element keeps two names: m_name is the stream in the working storage, m_auxText the
    // original file in its stored form.
    EXPECT_EQ(e.m_auxText, platform::LocalPathToStored(path)) << "the file it came from";
    EXPECT_EQ(f.controller->Selected(), f.Count() - 1);
    EXPECT_EQ(f.controller->ZOrder().back(), uint32_t(f.Count() - 1)) << "on top";
    EXPECT_EQ(f.Undos(), before + 1);
    EXPECT_EQ(Named(f.host.Deliver(), "1235"), (std::vector<Message>{{"1235", 0, 0}}));

    // At the lowest resolution setting the same photo comes in twice as large.
    f.controller->SetResolutionIndex(3);
    ASSERT_TRUE(f.Drop(path, 1, {100, 100}));
    // 101.6 units are 50.8 mm, so the 300 pixels now count as 150 dpi although the file states
    // 300.
    EXPECT_NEAR(f.Last().m_frameWidth, 101.6, 1e-3);
}

namespace {

// Picture files as other programs write them: with or without a stated
// resolution.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&out, format));
    return bytes;
}

QByteArray withoutPngChunk(const QByteArray& png, const QByteArray& type)
{
    // A PNG starts with an 8-byte signature, followed by chunks of a 4-byte big-endian length, a
    // 4-byte type, the data and a 4-byte checksum, which makes length + 12 bytes each. Each
    // checksum covers its own chunk only, so leaving one chunk out keeps the others valid.
    QByteArray kept = png.left(8);
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) != type)
            kept += png.mid(at, length + 12);
        at += length + 12;
    }
    return kept;
}

QImage photoAt(double dpi, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(400, 300, format);
    image.fill(Qt::darkGreen);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    return image;
}

// Runs the calling test again in a copy of this program whose screen is
// 72 dpi; true inside that copy.
bool OnA72DpiScreen()
{
    // The variable is set only for the child process. It makes the copy run the test body instead
    // of starting yet another copy, while the parent gets false and returns after judging the
    // child's result.
    if (qEnvironmentVariable("VELMORA_SCREEN_DPI_RUN") == "72")
        return true;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt takes this setting up when the application starts, so the running process cannot switch
    // over and a new one is needed.
    environment.insert("QT_FONT_DPI", "72");
    environment.insert("VELMORA_SCREEN_DPI_RUN", "72");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    EXPECT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a filter that matches no test can also end with 0. The
    // output must state that one test ran and passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return false;
}

} // namespace

TEST(CanvasDrop, APhotoWhoseFileStatesNoResolutionComesInAt96DpiWhateverTheScreen)
{
    if (!OnA72DpiScreen())
        return;
    // Checks that the setting took effect: 72 / 0.0254 rounds to 2835. Without it, a size wrongly
    // taken from Qt's default could not be told from the expected 96 dpi; with it, such a size
    // comes out a third too large.
    ASSERT_EQ(QImage(1, 1, QImage::Format_RGB32).dotsPerMeterX(), 2835) << "Qt's default is the screen's 72 dpi";

    QByteArray jpegNoUnit = encoded(photoAt(300), "JPG");
    // Confirms the JFIF header is where the next line expects it. The identifier fills bytes 6 to
    // 10 and the version bytes 11 and 12, so byte 13 is the density unit, where 0 means that no
    // unit is given.
    ASSERT_EQ(jpegNoUnit.mid(6, 5), QByteArray("JFIF\0", 5));
    jpegNoUnit[13] = 0; // density as an aspect ratio only
    QByteArray greyJpegNoUnit = encoded(photoAt(300, QImage::Format_Grayscale8), "JPG");
    greyJpegNoUnit[13] = 0;
    QByteArray bmpNoResolution = encoded(photoAt(300), "BMP");
    // The file header takes 14 bytes, and the horizontal and vertical pixels per metre stand 24
    // and 28 bytes into the info header after it, hence 38 and 42. Zero leaves the resolution
    // unstated.
    for (int at : {38, 42})
        qToLittleEndian<quint32>(0, bmpNoResolution.data() + at);

    struct Case {
        const char* name;
        QByteArray bytes;
        double dpi;
    };
    // Two files state 72 dpi, the same value as the screen's default. They must keep it, so an
    // unstated resolution cannot be recognised just by comparing with that default. The icon is
    // scaled down because the format holds at most 256 pixels a side.
    const Case cases[] = {
        {"a.png", withoutPngChunk(encoded(photoAt(300), "PNG"), "pHYs"), 96},
        {"b.jpg", jpegNoUnit, 96},
        {"c.jpg", greyJpegNoUnit, 96},
        {"d.bmp", bmpNoResolution, 96},
        {"e.ico", encoded(photoAt(300, QImage::Format_ARGB32).scaled(200, 150), "ICO"), 96},
        {"f.png", encoded(photoAt(72), "PNG"), 72},
        {"g.jpg", encoded(photoAt(72), "JPG"), 72},
        {"h.png", encoded(photoAt(150), "PNG"), 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropFixture f;
        QFile file(f.files.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const QImage decoded(file.fileName());
        ASSERT_FALSE(decoded.isNull());
        ASSERT_TRUE(f.Drop(file.fileName(), 1, {10, 10}));
        // Two page units a millimetre (stated resolutions are rounded).
        EXPECT_NEAR(f.Last().m_frameWidth, decoded.width() * 25.4 / c.dpi * 2, 0.1);
        EXPECT_NEAR(f.Last().m_frameHeight, decoded.height() * 25.4 / c.dpi * 2, 0.1);
    }
}

TEST(CanvasDrop, ATinyPhotoAsksWhetherToComeInAtLowResolution)
{
    struct Case {
        int reply;
        bool placed;
    };
    for (const Case c : {Case{platform::IDYES, true}, Case{platform::IDNO, false}}) {
        DropFixture f;
        const QString path = f.Picture("tiny.png", 20, 15, 300);
        const int before = f.Undos();
        // The answer is queued beforehand because the question comes up while Drop is still
        // running.
        f.messages.QueueReply(c.reply);
        EXPECT_EQ(f.Drop(path, 1, {100, 100}), c.placed);
        EXPECT_EQ(f.messages.Messages(), QStringList{"图像太小，将按低分辨率调入，是否继续(Y/N)"});
        if (c.placed) {
            // At its stated 300 dpi the picture would be only about 3.4 by 2.5 units. After a yes,
            // the resolution is ignored and 20 by 15 pixels become 20 by 15 units.
            EXPECT_EQ(QRectF(f.Last().m_frameX, f.Last().m_frameY, f.Last().m_frameWidth, f.Last().m_frameHeight),
                      QRectF(100, 100, 20, 15))
                << "one page unit a pixel";
        } else {
            EXPECT_EQ(f.Count(), 0);
            EXPECT_EQ(f.Undos(), before) << "no undo step for nothing";
            EXPECT_TRUE(f.storage->StreamNames().empty()) << "nothing copied";
        }
    }
}

TEST(CanvasDrop, APhotoNearTheRightOrBottomEdgeShrinksToKeepItsCentreOnThePage)
{
    struct Case {
        QPointF at;
        QSizeF size;
    };
    // 500 x 200 px at 254 dpi: 100 x 40 page units.
    const Case cases[] = {
        {{100, 100}, {100, 40}},
        {{780, 100}, {39, 15.6}}, // (800 - 780) x 2 - 1
        {{100, 390}, {47.5, 19}}, // (400 - 390) x 2 - 1 = 19 high
        {{790, 398}, {7.5, 3}},   // both: 19 x 7.6, then 3 high
    };
    for (const Case& c : cases) {
        DropFixture f;
        ASSERT_TRUE(f.Drop(f.Picture("wide.png", 500, 200, 254), 1, c.at));
        EXPECT_NEAR(f.Last().m_frameWidth, c.size.width(), 1e-3) << c.at.x() << "," << c.at.y();
        EXPECT_NEAR(f.Last().m_frameHeight, c.size.height(), 1e-3) << c.at.x() << "," << c.at.y();
    }
}

TEST(CanvasDrop, APhotoDroppedOnASlotReplacesWhatTheSlotHeldInOneUndoStep)
{
    DropFixture f;
    // The slot's numbers come out doubled on this page: (200, 50) with size 100 by 50 covers (400,
    // 100) with size 200 by 100. The old photo fills exactly that rectangle.
    f.AddSlot(200, 50, 100, 50);
    const int old = f.AddPhoto(400, 100, 200, 100);
    f.controller->Elements()[size_t(old)]->m_templateSlot = 0;
    const int before = f.Undos();
    ASSERT_TRUE(f.Drop(f.Picture("p.png", 300, 200, 300), 1, {450, 150}));
    const CRendImage& e = f.Last();
    EXPECT_EQ(e.m_templateSlot, 0);
    EXPECT_EQ(QRectF(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight), QRectF(400, 100, 200, 100))
        << "the slot's rectangle on this page";
    // The replaced photo is disabled and stays in the list, so element indices remain valid. Undo
    // removes the new photo and enables the old one again.
    EXPECT_EQ(f.controller->Elements()[size_t(old)]->m_disabled, 1);
    EXPECT_EQ(f.Undos(), before + 1);
    f.controller->Undo();
    EXPECT_EQ(f.Count(), 1);
    EXPECT_EQ(f.controller->Elements()[0]->m_disabled, 0);
}

TEST(CanvasDrop, CtrlDropReplacesAPhotoButNotACalendar)
{
    struct Case {
        int kind;
        bool ctrl;
        bool replaces;
    };
    for (const Case c :
         {Case{kElementPhoto, true, true}, Case{kElementPhoto, false, false}, Case{kElementCalendar, true, false}}) {
        DropFixture f;
        const int under =
            c.kind == kElementPhoto ? f.AddPhoto(300, 100, 200, 100) : f.Add(Element(c.kind, 300, 100, 200, 100));
        // Stands for the Ctrl key during the drop. Without it, or over a calendar, the new photo
        // is placed with its top left corner at the drop point and nothing beneath it is disabled.
        f.controller->SetDropOnElement(c.ctrl ? 1 : 0);
        ASSERT_TRUE(f.Drop(f.Picture("p.png", 300, 200, 300), 1, {350, 150}));
        const CRendImage& e = f.Last();
        EXPECT_EQ(f.controller->Elements()[size_t(under)]->m_disabled, c.replaces ? 1 : 0);
        if (c.replaces) {
            EXPECT_EQ(QRectF(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight), QRectF(300, 100, 200, 100));
            // The new photo has index 1 but takes the position the old one had in the stacking
            // order. The disabled photo 0 remains listed after it.
            EXPECT_EQ(f.controller->ZOrder(), (std::vector<uint32_t>{1, 0})) << "in the old photo's place";
        } else {
            EXPECT_FLOAT_EQ(e.m_frameX, 350);
            EXPECT_EQ(f.controller->ZOrder(), (std::vector<uint32_t>{0, 1})) << "on top";
        }
    }
}

// ------------------------------------------------------------------ library pictures

TEST(CanvasDrop, MaskAndBorderGoToTheElementUnderThePoint)
{
    struct Case {
        int kind;
        int libraryMode;
        bool inProgramFolder;
        int sourceKind;
    };
    const Case cases[] = {
        {3, 1, true, kImageFromFile}, // a library file stays where it is
        {8, 1, true, kImageFromFile},
        {3, 1, false, kImageFromStorage}, // outside the program folder: copied in
        {8, 2, true, kImageFromStorage},  // the embedding mode copies it in
    };
    for (const Case& c : cases) {
        DropFixture f;
        // Two conditions decide whether the file is only referred to: it must lie in the program
        // folder, and the mode must be 1 here. Mode 2 copies even a file from the program folder,
        // and a file from elsewhere is copied even in mode 1.
        Env().m_libraryPictureMode = c.libraryMode;
        QDir(f.program.path()).mkpath("mask");
        const QString path =
            c.inProgramFolder ? writePicture(f.program.path() + "/mask/m.png", 8, 8, 96) : f.Picture("m.png", 8, 8, 96);
        const int photo = f.AddPhoto(100, 100, 200, 100);
        const int before = f.Undos();
        // The refused drop comes first, on the same page, so the single step counted at the end
        // belongs to the successful drop alone.
        EXPECT_FALSE(f.Drop(path, c.kind, {600, 300})) << "nothing under the point";
        EXPECT_EQ(f.Undos(), before);
        ASSERT_TRUE(f.Drop(path, c.kind, {150, 150}));
        const CRendImage& e = *f.controller->Elements()[size_t(photo)];
        const CResImage& r = c.kind == 3 ? e.m_mask : e.m_frame;
        EXPECT_EQ(r.m_sourceKind, c.sourceKind);
        EXPECT_EQ(r.m_number, c.kind);
        if (c.sourceKind == kImageFromFile) {
            // The stored name uses a backslash although the path was given with slashes, and the
            // program folder is cut off.
            EXPECT_EQ(r.m_name, "mask\\m.png") << "relative to the program folder";
            EXPECT_EQ(r.m_mode, CResImage::kLibraryMode);
        } else {
            EXPECT_TRUE(f.StreamExists(r.m_name));
            EXPECT_NE(r.m_mode, CResImage::kLibraryMode) << "embedded with the album";
        }
        EXPECT_EQ(f.Undos(), before + 1);
    }
}

TEST(CanvasDrop, ABackgroundBecomesTheTiledBasePicture)
{
    DropFixture f;
    // Sets the layout to 1 while keeping the picture, so the 3 found later can only come from the
    // drop.
    f.controller->SetBasePicture(f.controller->BasePicture(), 1);
    EXPECT_FALSE(f.Drop(f.files.filePath("missing.png"), 4, {100, 100}));
    const QString outside = f.Picture("bg.png", 16, 16, 96);
    ASSERT_TRUE(f.Drop(outside, 4, {100, 100}));
    EXPECT_EQ(f.controller->BasePictureLayout(), 3);
    EXPECT_EQ(f.controller->BasePicture().m_sourceKind, kImageFromStorage) << "never a way out of the program folder";
    EXPECT_TRUE(f.StreamExists(f.controller->BasePicture().m_name));

    const QString inside = writePicture(f.program.path() + "/bg.png", 16, 16, 96);
    ASSERT_TRUE(f.Drop(inside, 4, {100, 100}));
    EXPECT_EQ(f.controller->BasePicture().m_name, "bg.png");
    EXPECT_EQ(f.controller->BasePicture().m_mode, CResImage::kLibraryMode);
}

TEST(CanvasDrop, PageTemplatesFromTheSampleListNeedASampleAlbum)
{
    DropFixture f;
    QStringList applied;
    std::vector<int> sides;
    // The fake reader records its arguments and returns 1, which counts as success. The other two
    // readers stay empty because page templates do not use them.
    SetCanvasTemplateReaders({[&](CanvasController&, const QString& text, int side) {
                                  applied << text;
                                  sides.push_back(side);
                                  return 1;
                              },
                              {},
                              {}});
    const QString path = f.files.filePath("t.mbk");
    doctest::WriteFile(path, "x");
    // Category 0 is refused until sample.txt lies beside the template, whereas category 1 works
    // without it. The refused drop does not reach the reader, so only two texts are recorded.
    EXPECT_FALSE(f.Drop(path, 6, {100, 100}, 0)) << "no sample album beside it";
    EXPECT_TRUE(f.Drop(path, 6, {100, 100}, 1)) << "another list";
    doctest::WriteFile(f.files.filePath("sample.txt"), "x");
    // x = 700 lies in the right half of the 800-unit page, yet the side handed to the reader is
    // still 1.
    EXPECT_TRUE(f.Drop(path, 6, {700, 100}, 0));
    EXPECT_EQ(applied, (QStringList{path + ",6,1", path + ",6,0"}));
    EXPECT_EQ(sides, (std::vector<int>{1, 1})) << "a single-page album has one side";
    EXPECT_EQ(f.Undos(), 0) << "the template reader takes its own undo step";
}

TEST(CanvasDrop, UnknownKindsAndMissingReadersChangeNothing)
{
    DropFixture f;
    f.AddPhoto(100, 100, 200, 100);
    const QString picture = f.Picture("p.png", 30, 30, 96);
    // The point lies on the photo, so kind 9 has an element to work on and fails for want of a
    // reader. The picture exists as well, which leaves the kind as the reason for the others.
    for (int kind : {0, 5, 7, 10, 9}) {
        EXPECT_FALSE(f.Drop(picture, kind, {150, 150})) << kind;
    }
    EXPECT_FALSE(f.Drop(f.files.filePath("g.blk"), 1, {150, 150})) << "no combined-picture reader";
    EXPECT_FALSE(f.Drop(f.files.filePath("none.jpg"), 1, {150, 150})) << "no such file";
    EXPECT_EQ(f.Count(), 1);
    EXPECT_EQ(f.Undos(), 0);
}

TEST(CanvasDrop, APictureTemplateIsReadBeforeTheUndoStep)
{
    DropFixture f;
    const int photo = f.AddPhoto(100, 100, 200, 100);
    bool read = false;
    SetCanvasTemplateReaders({{},
                              [&](CRendImage& e, const QString&) {
                                  // `read` is captured by reference, so one installed reader can
                                  // first refuse and later succeed. If the undo step were taken
                                  // before reading, the refusal would leave a step that changes
                                  // nothing.
                                  if (!read)
                                      return false;
                                  e.m_mask.m_name = "m.png";
                                  e.m_frame.m_name = "f.png";
                                  e.m_transparency = 30;
                                  return true;
                              },
                              {}});
    EXPECT_FALSE(f.Drop("/t.pmf", 9, {150, 150}));
    EXPECT_EQ(f.Undos(), 0) << "a file that can't be read leaves the page alone";
    read = true;
    ASSERT_TRUE(f.Drop("/t.pmf", 9, {150, 150}));
    const CRendImage& e = *f.controller->Elements()[size_t(photo)];
    EXPECT_EQ(e.m_mask.m_name, "m.png");
    EXPECT_EQ(e.m_frame.m_name, "f.png");
    EXPECT_EQ(e.m_transparency, 30);
    EXPECT_EQ(f.Undos(), 1);
}

// ------------------------------------------------------------------ drags over the page

TEST(CanvasDrop, DragAnswersDependOnKindAndPoint)
{
    DropFixture f;
    f.AddPhoto(100, 100, 200, 100);
    auto answer = [&f](int kind, QPointF p) {
        CanvasDropData d;
        d.source = CanvasDropData::Source::LibraryItem;
        // No such file is needed: while the drag is under way, the answer rests on the kind and
        // the point, not on the file's contents.
        d.item = {"/x.png", kind, -1};
        return f.target.OnDragOver(d, 0, f.At(p.x(), p.y()));
    };
    EXPECT_EQ(answer(1, {500, 300}), CanvasDropTarget::DropCopy);
    EXPECT_EQ(answer(1, {900, 300}), CanvasDropTarget::DropNone) << "off the page";
    EXPECT_EQ(answer(3, {150, 150}), CanvasDropTarget::DropCopy) << "a mask over a photo";
    EXPECT_EQ(answer(3, {500, 300}), CanvasDropTarget::DropNone) << "a mask over no element";
    EXPECT_EQ(answer(5, {150, 150}), CanvasDropTarget::DropNone);
}

TEST(CanvasDrop, SeveralFilesFromAFileManagerAreOneUndoStep)
{
    DropFixture f;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(f.Picture("a.png", 300, 200, 300)),
                  QUrl::fromLocalFile(f.files.filePath("x.txt")),
                  QUrl::fromLocalFile(f.Picture("b.png", 300, 200, 300))});
    // The text file is written only now, after its URL was listed, but before the drop looks at
    // it. It stands between the two pictures, so leaving it out must not stop the one that
    // follows.
    doctest::WriteFile(f.files.filePath("x.txt"), "not a picture");
    const CanvasDropData data = CanvasDropData::FromMimeData(mime, false);
    ASSERT_EQ(data.source, CanvasDropData::Source::Files);
    EXPECT_TRUE(f.target.OnDrop(data, CanvasDropTarget::DropCopy, 0, f.At(100, 100)));
    ASSERT_EQ(f.Count(), 2) << "the text file is left out";
    EXPECT_EQ(f.Undos(), 1);
    EXPECT_FLOAT_EQ(f.controller->Elements()[1]->m_frameX, f.controller->Elements()[0]->m_frameX + 16)
        << "the next one a little further";
}

// ------------------------------------------------------------------ characters

// "Hello World" under typing with "Hello" selected and dragged out: the
// character file holds the selection, the canvas is the drop target.
struct CharacterDropFixture : CanvasFixture {
    CharacterDropFixture()
    {
        auto a = TypedText("Hello World", QRectF(100, 100, 400, 80), 40, 0, false);
        a->m_fixedDesignSize = 0;
        text = a.get();
        const int index = Add(std::move(a));
        text->DrawText(QRectF(), nullptr, 0);
        StartTyping(*controller, index);
        text->m_selStartLine = text->m_selEndLine = 0;
        text->m_selStartChar = 0;
        text->m_selEndChar = 5;
        std::vector<std::unique_ptr<CFontstyle>> styles;
        const std::string selected = text->GetSelectedText(&styles);
        EXPECT_TRUE(CharacterClipboard::Write(CharacterClipboard::FilePath(), selected, styles));
        // State 3 marks characters being dragged out, as opposed to 1 for plain typing. It is set
        // after the selection has been written to the character file.
        controller->SetEditState(3);
        data.source = CanvasDropData::Source::Characters;
        // The drop data carries the path of the character file and not the characters themselves.
        data.text = CharacterClipboard::FilePath();
    }
    bool DropAt(int character, int effect, bool right = false)
    {
        // `right` picks the right side of the character. Character 10 is the last of the eleven,
        // so its right side puts the caret at the very end of the text.
        const QPoint at = controller->PageToClient(CharacterPoint(*text, 0, character, right));
        return target.OnDrop(data, effect, 0, at);
    }
    CArtfont* text = nullptr;
    CanvasDropData data;
    CanvasDropTarget target{*controller};
};

TEST(CanvasDrop, CharactersMovedOrCopiedToTheCaret)
{
    struct Case {
        int effect;
        std::string result;
    };
    // For a move, the five selected characters are also taken out, so the caret behind character
    // 11 ends up behind the remaining six of " World". For a copy it stays at 11.
    for (const Case& c :
         {Case{CanvasDropTarget::DropMove, " WorldHello"}, Case{CanvasDropTarget::DropCopy, "Hello WorldHello"}}) {
        CharacterDropFixture f;
        ASSERT_TRUE(f.DropAt(10, c.effect, true)) << "after the last character";
        EXPECT_EQ(f.text->m_text, c.result);
        EXPECT_EQ(f.controller->EditState(), 1) << "typing goes on";
        // Removing and inserting count as one step, so a single undo brings back the whole text
        // even after a move.
        EXPECT_EQ(f.controller->UndoPosition(), 1);
        f.controller->Undo();
        EXPECT_EQ(dynamic_cast<CArtfont&>(*f.controller->Elements()[0]).m_text, "Hello World");
    }
}

TEST(CanvasDrop, CharactersDroppedIntoTheirOwnSelectionOrFromElsewhereChangeNothing)
{
    CharacterDropFixture f;
    // Character 2 lies inside the selected range 0 to 5, so moving the text there would change
    // nothing.
    EXPECT_FALSE(f.DropAt(2, CanvasDropTarget::DropMove));
    EXPECT_EQ(f.text->m_text, "Hello World");
    // The dragging state is set again and character 8 lies outside the selection, so the foreign
    // path is the only reason left for the second refusal.
    f.controller->SetEditState(3);
    f.data.text = "/tmp/elsewhere.tmp";
    EXPECT_FALSE(f.DropAt(8, CanvasDropTarget::DropMove)) << "only our own character file is read";
    EXPECT_EQ(f.text->m_text, "Hello World");
    EXPECT_EQ(f.controller->UndoPosition(), 0);
}

} // namespace
