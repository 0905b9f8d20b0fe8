/*
 * Runs the album's export and import commands and the canvas's picture export through the real
 * frame, view and canvas, then checks the files they leave on disk. A command blocks while its
 * windows are open, so the replies to message boxes are queued and a ModalAnswers is made before
 * the command is sent. That object answers the dialogs from a timer inside their own event loops.
 * Most tests start with putPhoto, which leaves one selected photo on slot 1. The export tests then
 * read the result back, as a viewer file, as plain pictures or as a combined picture file.
 */
#include "MessageRecorder.h"
#include "ScopedHome.h"
#include "tests/app/ui/ProgramStart.h"
#include "tests/document/AlbumFixtures.h"

#include "app/DocumentCommands.h"
#include "app/ui/AlbumOutputCommands.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CanvasExchangeCommands.h"
#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CEnvParam.h"
#include "document/CommandIds.h"
#include "elements/shapes/CBlockImage.h"
#include "elements/shapes/CBlockRImage.h"
#include "library/CombinedPictureFile.h"
#include "online/ElementSave.h"
#include "online/ViewerFileFormat.h"
#include "online/ui/CExportAlbum.h"
#include "online/ui/CWriteViewer.h"
#include "platform/NamedStorage.h"
#include "tests/support/OtherJobsProgress.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>
#include <gtest/gtest.h>

using velmora::test::MessageRecorder;

namespace {

// Answers the modal windows a command opens, one after the other, through
// their real controls.
class ModalAnswers {
public:
    using Answer = std::function<bool(QWidget*)>; // true when it took the window
    // The object must exist before the command that opens the windows: the command returns only
    // when they are closed, and only the timer gets to run in between, from the event loop of the
    // dialog itself.
    explicit ModalAnswers(std::deque<Answer> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // The offscreen platform does not always make a new dialog the active one.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                // This search matters only when Qt reports no active modal window; the first
                // visible modal top-level window is then taken.
                if (!w && top->isVisible() && top->isModal())
                    w = top;
            }
            if (!w)
                return;
            // The window answered last is still open. The queue is left as it is, so a repeated
            // answer does not use up the one meant for the next window.
            if (w == m_last) {
                // A window that stays after its answer is answered again.
                if (m_since.elapsed() > 300 && m_lastAnswer && m_lastAnswer(w))
                    m_since.restart();
                return;
            }
            if (m_answers.empty())
                return;
            // An answer that returns false stays at the front and is tried again 10 ms later. The
            // order of the answers therefore has to be the order in which the windows open; an
            // unexpected window is not skipped.
            if (m_answers.front()(w)) {
                m_last = w;
                // Copied before pop_front() destroys the original, because the repeat above needs
                // it.
                m_lastAnswer = m_answers.front();
                m_since.restart();
                m_answers.pop_front();
            }
        });
        m_timer.start();
    }
    // Tells only that each answer found its window. The tests check it after the command, since a
    // dialog that never opened would otherwise go unnoticed.
    bool AllUsed() const { return m_answers.empty(); }

private:
    std::deque<Answer> m_answers;
    QTimer m_timer;
    QPointer<QWidget> m_last; // a window closed since is no longer the last one
    Answer m_lastAnswer;
    QElapsedTimer m_since;
};

// Makes the answer for a file dialog, to open or to save. The path is captured by value because
// the answer runs later from the timer, when the caller's argument may be gone.
ModalAnswers::Answer ChooseFile(const QString& path)
{
    return [path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        const QString folder = QFileInfo(path).absolutePath(), name = QFileInfo(path).fileName();
        // Typed into the name box as a user would: selectFile() leaves the box
        // alone once it has the focus, and a selected entry of the list would
        // win over the typed name.
        auto choose = [dialog, name] {
            // "listView" and "fileNameEdit" are the object names inside Qt's own file dialog.
            // Where the name box is not found, selectFile() takes its place.
            if (auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView")))
                view->clearSelection();
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(name);
            else
                dialog->selectFile(name);
            // Queued, so that the dialog closes only after this answer has returned and
            // ModalAnswers has noted the window. It is called by name because accept() is
            // protected in QFileDialog.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        };
        // The dialog reads its folder on a thread of its own and sets its file
        // name again when it has: the name is chosen once more then.
        if (auto* model = dialog->findChild<QFileSystemModel*>()) {
            // The dialog is the context object, so the connection ends with it and the lambda
            // cannot run on a deleted dialog.
            QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                             [folder, choose](const QString& loaded) {
                                 // The model also reports other folders it reads, such as the one
                                 // the dialog opened in; those must not trigger a choice.
                                 if (QDir(loaded) == QDir(folder))
                                     choose();
                             });
        }
        dialog->setDirectory(folder);
        // Chosen at once as well, so that the answer does not depend on the signal coming.
        choose();
        return true;
    };
}

// Makes the answer for the export options. The resolution is an index into the box's list, not a
// size or a dpi value; an empty password leaves the password option untouched.
ModalAnswers::Answer ExportOptions(int resolution, const QString& password = {})
{
    return [resolution, password](QWidget* w) {
        auto* options = qobject_cast<CExportAlbum*>(w);
        if (!options)
            return false;
        options->m_resolutionBox->setCurrentIndex(resolution);
        if (!password.isEmpty()) {
            // The click has to come before the typing: the edit is disabled until the option is
            // on, and a disabled widget takes no keys.
            QTest::mouseClick(options->m_setPassword, Qt::LeftButton);
            QTest::keyClicks(options->m_passwordEdit, password);
        }
        QTest::mouseClick(options->m_ok, Qt::LeftButton);
        return true;
    };
}

class AlbumOutput : public shelltest::RunningProgram {
protected:
    // A photo on the first inner spread, in the working storage.
    void putPhoto(QColor colour)
    {
        // Steps from the cover, slot 0, to slot 1. The tests rely on this when they look for the
        // photo in page 1.
        frame->OnCommand(ID_NEXT_PAGE);
        // The stream carries the same name as the element below, which is how a photo of kind
        // kImageFromStorage finds its bytes.
        doc->GetWorkingStorage()->CreateStream("red.jpg")->write(doctest::JpegBytes(colour, 64, 48));
        auto photo = doctest::Photo("red.jpg", kImageFromStorage);
        photo->m_pixelWidth = 64;
        photo->m_pixelHeight = 48;
        canvas().PushUndo(true);
        canvas().AppendElementOnTop(std::move(photo));
        // A new element on top is the last in the list, so its index is size() - 1. Both the
        // single and the multiple selection are set, since ExportSelected works on what is
        // selected.
        canvas().SetSelected(int(canvas().Elements().size() - 1));
        canvas().SetMultiSelection({uint32_t(canvas().Selected())});
    }
};

} // namespace

TEST_F(AlbumOutput, ExportedSelfViewingAlbumShowsInTheViewerAndImportsBack)
{
    putPhoto(Qt::red);
    const QString path = dir.filePath(QStringLiteral("相册"));
    // Kept now because the import further down replaces the album's content, and the imported one
    // is compared with this count.
    const int slotCount = doc->GetAlbum()->GetSlotCount();
    // The file is named by the command's file question (Qt's own dialog
    // otherwise), the options through their window.
    QStringList asked;
    // The callback stays in place for the import too, so asked collects the save question at index
    // 0 and the open question at index 1. The returned name has no extension and the file is
    // expected under exactly that name.
    view->AlbumOutput().SetAskPath([&](bool save, const QString& filter) {
        asked << QStringLiteral("%1 %2").arg(save ? QStringLiteral("save") : QStringLiteral("open"), filter);
        return path;
    });
    // The export and the import keep progresses of their own: another job's
    // is left alone.
    MarkOtherJobsProgress();
    {
        ModalAnswers answers({ExportOptions(1)});
        frame->OnCommand(IDR_TOVIEWERFILE);
        EXPECT_TRUE(answers.AllUsed());
    }
    ExpectOtherJobsProgressStands();
    EXPECT_EQ(asked, QStringList{QStringLiteral("save 数码画册(*.exe);;所有文件(*)")});
    ASSERT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The literal is split because E is a hexadecimal digit: written as one string, the escape
    // would swallow it. peek() leaves the position at 0, where ReadContents then starts.
    EXPECT_EQ(file.peek(4), QByteArray("\x7f"
                                       "ELF"));
    viewer_file::Contents contents;
    ASSERT_EQ(viewer_file::ReadContents(file, contents), viewer_file::ReadResult::Ok);
    // Two pictures for each slot, yet the spread in slot 1 begins at picture 1, not 2.
    EXPECT_EQ(int(contents.pages.size()), 2 * slotCount);
    EXPECT_EQ(contents.backgrounds.size(), 3u);
    EXPECT_EQ(contents.trailer.pageCount, doc->GetAlbum()->m_pageCount);
    EXPECT_EQ(contents.trailer.pictureDpiX, 96.0f);
    EXPECT_TRUE(QFileInfo(path).isExecutable());
    // The canvas still shows the page it showed.
    EXPECT_EQ(doc->m_currentSlot, 1);
    EXPECT_EQ(canvas().Elements().size(), 1u);
    // Picture 1 is the left half of the spread holding the photo.
    const QImage left = QImage::fromData(viewer_file::ReadEntry(file, contents.pages[1]));
    ASSERT_FALSE(left.isNull());
    file.close();

    // The real viewer shows it offscreen for three seconds.
    {
        QProcess viewer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VIEWER_MESSAGES_TO_STDERR"), QStringLiteral("1"));
        viewer.setProcessEnvironment(env);
        // The exported file is started directly as a program, which is why it had to be executable
        // above.
        viewer.start(path, {});
        ASSERT_TRUE(viewer.waitForStarted(5000));
        // Here a timeout is the success: a viewer that ends by itself within the three seconds has
        // failed, and what it wrote to stderr goes into the message.
        EXPECT_FALSE(viewer.waitForFinished(3000)) << viewer.readAllStandardError().toStdString();
        viewer.kill();
        // Waits for the killed process to be gone before its QProcess is destroyed.
        viewer.waitForFinished(5000);
    }

    // Imported back into a new, untitled album.
    const float price = doc->GetAlbum()->m_basePrice;
    // Replies are used in the order they are queued, so this order must match the order of the
    // import's two questions.
    messages.QueueReply(platform::IDNO); // do not save the modified album
    messages.QueueReply(platform::IDNO); // do not stretch the screen-sized pictures
    MarkOtherJobsProgress();
    frame->OnCommand(IDR_IMPORTVIEWERFILE);
    ExpectOtherJobsProgressStands();
    // value() gives an empty string when the second question never came, so the check fails
    // instead of reading past the end.
    EXPECT_EQ(asked.value(1), QStringLiteral("open 数码画册(*.exe);;所有文件(*)"));
    QApplication::processEvents(); // the pages are initialised
    ASSERT_EQ(messages.Messages().size(), 2) << messages.Messages().join('|').toStdString();
    EXPECT_EQ(messages.Messages()[1], QStringLiteral("画册的图像分辨率过低,是否拉伸图像(Y/N)?"));
    const CAlbumData& album = *doc->GetAlbum();
    EXPECT_EQ(album.GetSlotCount(), slotCount);
    EXPECT_EQ(album.m_basePrice, price);
    // The album's resolution comes from dpiX, a field apart from the 96 dpi of the pictures
    // checked earlier.
    EXPECT_EQ(album.m_resolutionX, contents.trailer.dpiX);
    EXPECT_EQ(album.m_singlePage, 0);
    EXPECT_TRUE(DocumentCommands::IsUntitled(view->AlbumPath()));
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(doc->IsModified());
    // Every picture became a photo of its own half, its bytes unchanged.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const CCanvasUndo* spread = album.GetCurrentPage(1);
    ASSERT_NE(spread, nullptr);
    ASSERT_EQ(spread->m_elements.size(), 2u);
    const CRendImage& leftPhoto = *spread->m_elements[0];
    EXPECT_EQ(leftPhoto.m_frameX, 0.0f);
    EXPECT_EQ(leftPhoto.m_pixelWidth, float(left.width()));
    std::unique_ptr<QIODevice> stream = doc->GetWorkingStorage()->OpenStream(leftPhoto.m_name);
    ASSERT_TRUE(stream);
    // The encoded bytes are compared, not the pixels, so a picture that was decoded and saved
    // again during the import would fail here.
    EXPECT_EQ(stream->readAll(), viewer_file::ReadEntry(file, contents.pages[1]));
    EXPECT_GT(spread->m_elements[1]->m_frameX, 0.0f); // the right half
    const CCanvasUndo* cover = album.GetCurrentPage(0);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->m_elements.size(), 2u);
}

// The real file question: a bare name gets the album's extension, so the
// import's own filter lists the file again.
TEST_F(AlbumOutput, ABareNameInTheFileQuestionGetsTheExtension)
{
    putPhoto(Qt::red);
    {
        // No path callback is set in this test, so Qt's dialog opens. The options window comes
        // first and the file question second.
        ModalAnswers answers({ExportOptions(1), ChooseFile(dir.filePath(QStringLiteral("旅行")))});
        frame->OnCommand(IDR_TOVIEWERFILE);
        EXPECT_TRUE(answers.AllUsed());
    }
    ASSERT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
    // "旅行" goes in and "旅行.exe" comes out; the next line makes sure that no second file is left
    // under the bare name.
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("旅行.exe"))).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("旅行"))));
}

TEST_F(AlbumOutput, ExportOptionsEnableTheirControlsByMode)
{
    CExportAlbum options;
    options.show();
    EXPECT_FALSE(options.m_passwordEdit->isEnabled());
    EXPECT_FALSE(options.m_browse->isEnabled());
    EXPECT_FALSE(options.m_folderEdit->isEnabled());
    EXPECT_EQ(options.m_resolutionBox->count(), 9);
    QTest::mouseClick(options.m_setPassword, Qt::LeftButton);
    EXPECT_TRUE(options.m_passwordEdit->isEnabled());
    // 45 characters are typed and 39 stay: the edit itself cuts the input, so no longer password
    // reaches the file.
    QTest::keyClicks(options.m_passwordEdit, QString(45, QLatin1Char('k')));
    EXPECT_EQ(options.m_passwordEdit->text().size(), 39); // what the trailer holds
    options.m_pictureModeBox->click();
    EXPECT_FALSE(options.m_setPassword->isEnabled());
    EXPECT_FALSE(options.m_passwordEdit->isEnabled());
    EXPECT_TRUE(options.m_browse->isEnabled());
    EXPECT_TRUE(options.Password().isEmpty()); // pictures carry none
    // Stands in for the folder question, so the click on the browse button opens no second window.
    options.m_browseFolder = [this](const QString&) { return dir.path(); };
    QTest::mouseClick(options.m_browse, Qt::LeftButton);
    EXPECT_EQ(options.Folder(), dir.path());
    // The password option kept its check while picture mode had it disabled. The next click
    // therefore turns it off, not on.
    options.m_pictureModeBox->click();
    QTest::mouseClick(options.m_setPassword, Qt::LeftButton);
    EXPECT_TRUE(options.m_passwordEdit->text().isEmpty()); // turning it off empties it
}

// Page pictures go to the pictures folder by default; an account without one
// is offered its home, which the dialog then accepts.
TEST_F(AlbumOutput, ExportOptionsOfferAFolderThatExists)
{
    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const velmora::test::ScopedHome scoped(home);
    // The round without the pictures folder has to come first, because the folder made in the
    // second round stays.
    for (const bool withPictures : {false, true}) {
        const QString pictures = QDir(home).filePath(QStringLiteral("Pictures"));
        if (withPictures) {
            ASSERT_TRUE(QDir().mkpath(pictures));
        }
        CExportAlbum options;
        options.m_pictureModeBox->click();
        EXPECT_EQ(QDir(options.Folder()), QDir(withPictures ? pictures : home)) << withPictures;
        // Called directly, with no click; a folder the dialog refused would leave the result short
        // of Accepted or put up a message.
        options.accept();
        EXPECT_EQ(options.result(), QDialog::Accepted) << withPictures;
        EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('|').toStdString();
    }
}

TEST_F(AlbumOutput, PicturePagesAskBeforeWritingOverEarlierOnes)
{
    putPhoto(Qt::blue);
    const int slotCount = doc->GetAlbum()->GetSlotCount();
    // Page pictures are numbered by slot, so this is the name the spread with the blue photo will
    // get.
    doctest::WriteFile(dir.filePath(QStringLiteral("page1.jpg")), "earlier");
    auto pictureMode = [this](QWidget* w) {
        auto* options = qobject_cast<CExportAlbum*>(w);
        if (!options)
            return false;
        options->m_resolutionBox->setCurrentIndex(1);
        options->m_pictureModeBox->click();
        options->m_folderEdit->setText(dir.path());
        QTest::mouseClick(options->m_ok, Qt::LeftButton);
        return true;
    };
    // Answers the question about writing over the file; the earlier bytes must then still be
    // there.
    messages.QueueReply(platform::IDNO);
    {
        ModalAnswers answers({pictureMode});
        frame->OnCommand(IDR_TOVIEWERFILE);
    }
    ASSERT_EQ(messages.Messages().size(), 1);
    EXPECT_TRUE(messages.Messages()[0].contains(QStringLiteral("page1.jpg")));
    EXPECT_EQ(doctest::ReadFile(dir.filePath(QStringLiteral("page1.jpg"))), QByteArray("earlier"));

    messages.QueueReply(platform::IDYES);
    {
        ModalAnswers answers({pictureMode});
        frame->OnCommand(IDR_TOVIEWERFILE);
    }
    // Picture mode writes one file for each slot, from page0.jpg to the last slot, and not two
    // halves as the viewer file does.
    for (int i = 0; i < slotCount; ++i)
        EXPECT_FALSE(QImage(dir.filePath(QStringLiteral("page%1.jpg").arg(i))).isNull()) << i;
    const QImage spread(dir.filePath(QStringLiteral("page1.jpg")));
    // The spread is fitted into 800 x 600 with its proportions kept, so only one side has to reach
    // its limit; which one depends on the album's shape.
    EXPECT_TRUE(spread.width() == 800 || spread.height() == 600);
}

// The canvas menu's "导出图片......" with the answer to its question and the file.
void ExportSelected(MessageRecorder& messages, CanvasController& canvas, const QString& path, int answer)
{
    // Queued first because RunMenuCommand blocks until its question and the file dialog are done.
    // In the tests below, IDYES saves the photo with its effect and IDNO the picture's own bytes.
    messages.QueueReply(answer);
    ModalAnswers answers({ChooseFile(path)});
    canvas.RunMenuCommand(CANVAS_EXPORT_PICTURE);
    EXPECT_TRUE(answers.AllUsed());
}

TEST_F(AlbumOutput, TheSelectedPhotoSavesItsOwnPictureByteForByte)
{
    putPhoto(Qt::green);
    const QString own = dir.filePath(QStringLiteral("own.jpg"));
    ExportSelected(messages, canvas(), own, platform::IDNO);
    EXPECT_EQ(doctest::ReadFile(own), doctest::JpegBytes(Qt::green, 64, 48));
    EXPECT_EQ(messages.Messages(), QStringList{QStringLiteral("是否导出照片效果（Y/N)?")});
}

TEST_F(AlbumOutput, TheSelectedPhotoSavesItsEffectAsPngWhateverTheName)
{
    putPhoto(Qt::green);
    const QString effect = dir.filePath(QStringLiteral("effect.jpg"));
    ExportSelected(messages, canvas(), effect, platform::IDYES);
    EXPECT_TRUE(doctest::ReadFile(effect).startsWith("\x89PNG"));
    // The format is named because the suffix says jpg while the content is PNG.
    const QImage picture(effect, "PNG");
    ASSERT_FALSE(picture.isNull());
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    // The limits leave room for the small colour shifts of the JPEG the photo came from; pure
    // green would be 0, 255, 0.
    EXPECT_GT(c.green(), 200);
    EXPECT_LT(c.red(), 60);
}

TEST_F(AlbumOutput, TheSelectedGroupSavesACombinedPictureFileThatReadsBackEqual)
{
    putPhoto(Qt::green);
    doc->GetWorkingStorage()->CreateStream("blue.jpg")->write(doctest::JpegBytes(Qt::blue, 64, 48));
    auto group = std::make_unique<CBlockImage>();
    group->m_kind = kElementPictureGroup;
    auto second = doctest::Photo("blue.jpg", kImageFromStorage);
    second->m_frameX = 200;
    // A copy: the photo itself stays on the page as element 0, so the group appended below becomes
    // element 1, the index selected afterwards.
    group->m_members.push_back(std::make_unique<CBlockRImage>(*canvas().Elements()[0]));
    group->m_members.push_back(std::make_unique<CBlockRImage>(*second));
    // Needs both members in place, since the group's bounds are worked out from them.
    group->RecalcBounds();
    canvas().AppendElementOnTop(std::move(group));
    canvas().SetSelected(1);
    canvas().SetMultiSelection({1});
    // Only the name's own suffix is replaced, not one in a folder's name.
    const QString folder = dir.filePath(QStringLiteral("my.photos"));
    QDir().mkpath(folder);
    ExportSelected(messages, canvas(), folder + QStringLiteral("/组合.png"), platform::IDNO);
    const QString blk = folder + QStringLiteral("/组合.blk");
    const QByteArray bytes = doctest::ReadFile(blk);
    ASSERT_FALSE(bytes.isEmpty()) << messages.Messages().join('|').toStdString();
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x24") + ElementSave::kFormatId +
                                 "\x04"
                                 "Ver1"));
    std::unique_ptr<CBlockImage> back = LoadCombinedPicture(blk);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->m_members.size(), 2u);
    EXPECT_EQ(back->m_members[1]->m_element->m_frameX, 200.0f);
    // The picture is looked up under the name the loaded member carries, which shows that the
    // member and the working storage agree after the reading.
    std::unique_ptr<QIODevice> stream = doc->GetWorkingStorage()->OpenStream(back->m_members[1]->m_element->m_name);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->readAll(), doctest::JpegBytes(Qt::blue, 64, 48));
    // A name without a suffix gets .blk added even though its folder has a dot; in the next line
    // only the last suffix, .png, gives way and .tar stays.
    EXPECT_EQ(ElementSave::GroupFileName(QStringLiteral("/a/my.photos/组合")), QStringLiteral("/a/my.photos/组合.blk"));
    EXPECT_EQ(ElementSave::GroupFileName(QStringLiteral("/a/b.c/x.tar.png")), QStringLiteral("/a/b.c/x.tar.blk"));
}
