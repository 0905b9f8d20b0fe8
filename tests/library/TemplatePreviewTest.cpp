/*
 * Checks the preview that shows a template's pages one at a time: which files of a folder count as
 * pages, how the page buttons move, what is shown before a page file arrives, and how a page turn
 * is painted. SetPages fixes the list and puts the preview on page 0; after that the buttons
 * change the current page and CurrentPicture gives its image or a placeholder.
 */
#include "library/TemplatePreview.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Only names the files and does not create them, so the preview starts with pages whose pictures
// are still to come.
QStringList pages(const QTemporaryDir& dir, int n)
{
    QStringList files;
    for (int i = 0; i < n; ++i)
        files << dir.filePath(QStringLiteral("%1.png").arg(i));
    return files;
}

} // namespace

TEST(TemplatePreview, AFolderLeavesOutThePartFilesOfPagesOnTheirWay)
{
    QTemporaryDir dir;
    for (const char* name : {"2.jpg", "1.jpg", "3.jpg.part"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // 2.jpg was created before 1.jpg, so the expected order comes from sorting by name.
    EXPECT_EQ(TemplatePreview::FolderPages(dir.path()),
              (QStringList{dir.filePath(QStringLiteral("1.jpg")), dir.filePath(QStringLiteral("2.jpg"))}));
}

TEST(TemplatePreview, PageButtonsFollowTheirRules)
{
    QTemporaryDir dir;
    TemplatePreview preview;
    // A button reports which way to turn, or NoTurn when the page stays the same. With five pages
    // the index runs from 0 to 4, and after Reset both Current and Last are -1.
    EXPECT_EQ(preview.Next(), TemplatePreview::NoTurn); // nothing shows
    preview.SetPages(pages(dir, 5));
    EXPECT_EQ(preview.Current(), 0);
    EXPECT_EQ(preview.Last(), 4);
    EXPECT_EQ(preview.First(), TemplatePreview::NoTurn);
    EXPECT_EQ(preview.Previous(), TemplatePreview::NoTurn);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(preview.Next(), TemplatePreview::TurnForward);
        EXPECT_EQ(preview.Current(), i);
    }
    EXPECT_EQ(preview.Next(), TemplatePreview::NoTurn);
    EXPECT_EQ(preview.LastPage(), TemplatePreview::NoTurn);
    EXPECT_EQ(preview.Previous(), TemplatePreview::TurnBack);
    EXPECT_EQ(preview.Current(), 3);
    EXPECT_EQ(preview.LastPage(), TemplatePreview::TurnForward);
    EXPECT_EQ(preview.Current(), 4);
    EXPECT_EQ(preview.First(), TemplatePreview::TurnBack);
    EXPECT_EQ(preview.Current(), 0);
    preview.Reset();
    EXPECT_EQ(preview.Current(), -1);
    EXPECT_EQ(preview.Last(), -1);
}

TEST(TemplatePreview, PlaceholderUntilThePageArrivesAndADamagedCacheFileGoes)
{
    QTemporaryDir dir;
    TemplatePreview preview;
    const QStringList files = pages(dir, 2);
    preview.SetPages(files);
    const QImage waiting = preview.CurrentPicture();
    EXPECT_EQ(waiting.size(), QSize(600, 300));
    EXPECT_EQ(waiting.pixel(10, 10), TemplatePreview::kPlaceholder);
    EXPECT_EQ(preview.State(0), TemplatePreview::Placeholder);

    QImage page(40, 20, QImage::Format_RGB32);
    page.fill(Qt::green);
    ASSERT_TRUE(page.save(files[0]));
    // The arrival is matched by path, so it must be the same string that was given to SetPages.
    // PNG loses nothing, which is why the pixel can be compared exactly.
    EXPECT_TRUE(preview.FileArrived(files[0]));
    EXPECT_EQ(preview.CurrentPicture().pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(preview.State(0), TemplatePreview::Loaded);

    QFile damaged(files[1]);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    damaged.close();
    preview.Next();
    // The callback decides whether a damaged file may be deleted. A refusal leaves the file in
    // place, and the next call looks at it again and asks anew.
    preview.CurrentPicture([](const QString&) { return false; });
    EXPECT_TRUE(QFile::exists(files[1])); // not ours to delete
    EXPECT_EQ(preview.CurrentPicture([](const QString&) { return true; }).pixel(1, 1), TemplatePreview::kPlaceholder);
    EXPECT_FALSE(QFile::exists(files[1]));
}

TEST(TemplatePreview, FittedPageAndTurnStep)
{
    // The area is 600 by 300 and the page is centred in it: a height of 100 leaves (300 - 100) / 2
    // = 100 above. A page of 1200 by 600 is halved to fit.
    EXPECT_EQ(TemplatePreview::FittedPage(QSize(600, 100)), QRect(0, 100, 600, 100));
    EXPECT_EQ(TemplatePreview::FittedPage(QSize(200, 300)), QRect(200, 0, 200, 300));
    EXPECT_EQ(TemplatePreview::FittedPage(QSize(1200, 600)), QRect(0, 0, 600, 300));
    // The values fit half the speed, rounded down and held between 2 and 15: 11 gives 5, 1 would
    // give 0 and becomes 2, and 99 would give 49 and becomes 15.
    const std::pair<int, int> steps[] = {{5, 2}, {30, 15}, {11, 5}, {1, 2}, {99, 15}};
    for (const auto& [speed, step] : steps)
        EXPECT_EQ(TemplatePreview::TurnStep(speed), step) << speed;
}

// The frames paint inside the preview area: its margins from the area's own
// top, the old page where the leaf has not passed, the new page where it has.
TEST(TemplatePreview, TurnFramesPaintTheMarginsAndTheUncoveredPage)
{
    const QColor face(0, 0, 255);
    const QRect page = TemplatePreview::FittedPage(QSize(600, 100));
    QImage picture(page.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::green);
    QImage screen(TemplatePreview::kArea.size(), QImage::Format_ARGB32_Premultiplied);
    // Red stands for the old page, green for the new one and blue for the margins, so the colour
    // of a pixel tells where it came from.
    screen.fill(Qt::red);

    TemplatePreview::PaintTurnFrame(screen, picture, page, PageTurnFrame::At(2, 10, 300, 100, page.left(), page.top()),
                                    face);
    EXPECT_EQ(QColor(screen.pixel(300, 0)), face);   // top margin, first row of the area
    EXPECT_EQ(QColor(screen.pixel(300, 99)), face);
    EXPECT_EQ(QColor(screen.pixel(300, 250)), face); // bottom margin
    EXPECT_EQ(QColor(screen.pixel(100, 150)), QColor(Qt::red)); // the old page
    // The page covers rows 100 to 199 and columns 0 to 599, so this point lies just inside its
    // lower right corner, where the leaf starts to lift.
    EXPECT_EQ(QColor(screen.pixel(597, 198)), QColor(Qt::green)); // the lifted corner
    EXPECT_EQ(QColor(screen.pixel(300, 150)), QColor(Qt::red));

    // The second frame is painted over the first without refilling the screen. At 300, the width
    // of half the page, the new page must cover both halves, so two points are tested in each.
    TemplatePreview::PaintTurnFrame(screen, picture, page,
                                    PageTurnFrame::At(2, 300, 300, 100, page.left(), page.top()), face);
    for (const QPoint p : {QPoint(5, 105), QPoint(150, 150), QPoint(450, 150), QPoint(595, 195)})
        EXPECT_EQ(QColor(screen.pixel(p)), QColor(Qt::green)) << p.x() << "," << p.y();
}
