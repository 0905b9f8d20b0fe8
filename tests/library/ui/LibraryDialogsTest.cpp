/*
 * Exercises the album type chooser, the manager of the types, the type editor and the album
 * information dialog. Widgets are found by object names that carry their control numbers, then
 * clicked or filled in. The dialogs share state that outlives them, the album type file and the
 * settings in Env(), so the fixture clears the file before a test and resets the settings after
 * it. Where a click or OnNewDocument opens a modal dialog, whenModal has to be called first,
 * because the opening call doesn't return until that dialog is closed.
 */
#include "MessageRecorder.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "library/AlbumTypeFile.h"
#include "library/LibraryFiles.h"
#include "library/ui/CAlbumEdit.h"
#include "library/ui/CAlbumtypeDlg.h"
#include "library/ui/CAlbumtypeSet.h"
#include "library/ui/CBindingType.h"
#include "library/ui/LibraryDialogs.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ui/CTStatic.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using velmora::test::MessageRecorder;

namespace {

// Both type and name must match, so a widget of another class under the same name also gives null
// and a recorded failure. The test isn't stopped here, and callers that use the result directly
// need the widget to exist.
template <class W = QWidget> W* child(const QWidget& parent, const QString& name)
{
    W* w = parent.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// Sends real mouse events, so a disabled button doesn't react, just as for a user.
void click(const QWidget& dialog, const QString& name)
{
    if (auto* b = child<QAbstractButton>(dialog, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

// Keeps the display order, so comparing the result checks the order as well as the entries.
QStringList items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Runs the step on the modal dialog that the next exec() opens.
void whenModal(std::function<void(QWidget&)> step)
{
    // A zero timer fires once an event loop runs, here the one inside exec(). The step is copied,
    // since whenModal has returned by then. It must close the dialog, or the call that opened it
    // never returns.
    QTimer::singleShot(0, [step] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        step(*modal);
    });
}

void selectText(QComboBox* combo, const char* utf8)
{
    const int index = combo->findText(QString::fromUtf8(utf8));
    // findText gives -1 for an unknown text, and setting that index would leave the combo without
    // a selection. The assertion ends this helper but not the test.
    ASSERT_GE(index, 0) << utf8;
    combo->setCurrentIndex(index);
}

class LibraryDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two removals, because the path may be a file that a manager saved or the folder that
        // ManagerStaysOpenWhenTheSaveFails puts there. Clearing before the test also takes away
        // what an aborted run left behind.
        QFile::remove(library_files::UserFilePath(library_files::kAlbumTypeFile));
        QDir(library_files::UserFilePath(library_files::kAlbumTypeFile)).removeRecursively();
    }
    void TearDown() override { Env().ResetToConstructed(); }

    // Collects message texts for as long as the test runs, so refused input can be checked by its
    // wording.
    MessageRecorder messages;
};

// The order matters as well as the names: tests remove index 1 by position and expect an added
// type at index 8, after these eight.
const QStringList kBuiltInNames =
    QString::fromUtf8("12寸竖装相册,12寸横装相册,10寸方形相册,8寸竖装相册,8寸横装相册,8寸台历,6寸台历,A3海报")
        .split(',');

} // namespace

TEST_F(LibraryDialogsTest, ChooserWithoutTheFileOffersTheBuiltInTypesAndTheCustomEntry)
{
    CFolvexDoc document;
    CAlbumtypeDlg dialog(document);
    EXPECT_EQ(items(child<QComboBox>(dialog, "combo1099")),
              kBuiltInNames + QStringList{QString::fromUtf8("自定义画册")});
    EXPECT_EQ(child<QComboBox>(dialog, "combo1099")->currentText(), QString::fromUtf8("12寸竖装相册"));
    EXPECT_EQ(child<QLabel>(dialog, "label1138")->text(), QString::fromUtf8("12寸竖装相册"));
    // The label paints the type chosen later, not the one it first showed.
    child<QComboBox>(dialog, "combo1099")->setCurrentIndex(1);
    EXPECT_EQ(child<CTStatic>(dialog, "label1138")->m_text, QString::fromUtf8("12寸横装相册"));
    child<QComboBox>(dialog, "combo1099")->setCurrentIndex(0);
    EXPECT_TRUE(child<QRadioButton>(dialog, "radio1176")->isChecked());
    // A built-in type fixes the page size, so the width is locked while the resolution in edit992
    // can still be changed.
    EXPECT_FALSE(child<QWidget>(dialog, "edit990")->isEnabled());
    EXPECT_TRUE(child<QWidget>(dialog, "edit992")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "check1060")->isChecked()) << "STARTSELECTALBUM is 1";
}

TEST_F(LibraryDialogsTest, LandscapeAlbumDisablesButterflyBinding)
{
    CFolvexDoc document;
    CAlbumtypeDlg dialog(document);
    selectText(child<QComboBox>(dialog, "combo1099"), "12寸横装相册");
    // Butterfly binding was the checked one, so switching it off has to move the choice to
    // radio1182 as well.
    EXPECT_FALSE(child<QRadioButton>(dialog, "radio1176")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(dialog, "radio1182")->isChecked());
    click(dialog, "radio1184");
    EXPECT_TRUE(child<QRadioButton>(dialog, "radio1184")->isChecked());
    EXPECT_FALSE(child<QRadioButton>(dialog, "radio1182")->isChecked());

    selectText(child<QComboBox>(dialog, "combo1099"), "6寸台历");
    // A calendar has no binding. Exclusive radio buttons normally keep one checked, so leaving the
    // four unchecked takes more than disabling them.
    for (const char* radio : {"radio1176", "radio1182", "radio1183", "radio1184"}) {
        EXPECT_FALSE(child<QRadioButton>(dialog, radio)->isEnabled()) << radio;
        EXPECT_FALSE(child<QRadioButton>(dialog, radio)->isChecked()) << radio;
    }
}

TEST_F(LibraryDialogsTest, CustomSizeInPixelsAt300Dpi)
{
    CFolvexDoc document;
    CAlbumtypeDlg dialog(document);
    selectText(child<QComboBox>(dialog, "combo1099"), "自定义画册");
    ASSERT_TRUE(child<QWidget>(dialog, "edit990")->isEnabled());
    child<QComboBox>(dialog, "combo1063")->setCurrentIndex(1);
    // 210 mm at 300 dpi is 210 / 25.4 * 300 = 2480.3, and 297 mm is 3507.9. The fraction is cut,
    // not rounded, or the height would be 3508.
    EXPECT_EQ(child<QLineEdit>(dialog, "edit990")->text(), "2480");
    EXPECT_EQ(child<QLineEdit>(dialog, "edit991")->text(), "3507");
    click(dialog, "radio1145");
    EXPECT_EQ(child<QLineEdit>(dialog, "edit995")->text(), "2") << "double pages come in pairs";
    // The box and the setting run in opposite directions: unticked goes with 1, ticked stores 0.
    click(dialog, "check1060");
    click(dialog, "button32883");
    EXPECT_EQ(Env().m_chooseAlbumTypeAtStart, 0) << "no chooser at the next start";
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The page size is worked out from the whole pixels: 2480 / 300 * 25.4 = 209.97 and 3507 / 300
    // * 25.4 = 296.93. That is why it isn't exactly 210 by 297.
    EXPECT_NEAR(document.GetAlbum()->m_pageWidth, 209.97, 0.005);
    EXPECT_NEAR(document.GetAlbum()->m_pageHeight, 296.93, 0.005);
    EXPECT_EQ(document.GetAlbum()->m_pageCount, 2);
    EXPECT_EQ(document.GetAlbum()->m_singlePage, 0);
}

TEST_F(LibraryDialogsTest, ResolutionOfZeroIsRefusedAndTheDialogStays)
{
    CFolvexDoc document;
    const CAlbumData* before = document.GetAlbum();
    CAlbumtypeDlg dialog(document);
    // Needed for the check below: a dialog that was never shown isn't visible whatever OK does.
    dialog.show();
    // setText isn't held back by a validator, so the zero reaches the range check behind OK.
    child<QLineEdit>(dialog, "edit992")->setText("0");
    click(dialog, "button32883");
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("请输入一个介于 10 和 3000 之间的数。")});
    EXPECT_TRUE(dialog.isVisible());
    // Still the same object, so the refused OK gave the document no new album.
    EXPECT_EQ(document.GetAlbum(), before);
}

TEST_F(LibraryDialogsTest, NewDocumentOfEachBuiltInTypeFromTheChooser)
{
    LibraryDialogs::Install();
    CEnvParam& env = Env();
    for (const QString& name : kBuiltInNames) {
        SCOPED_TRACE(name.toStdString());
        // Set again on each pass, because the chooser's OK writes this setting and one pass must
        // not steer the next.
        env.m_chooseAlbumTypeAtStart = 1;
        env.m_templateSet = 1;
        CFolvexDoc document;
        whenModal([name](QWidget& dialog) {
            auto* combo = dialog.findChild<QComboBox*>("combo1099");
            combo->setCurrentIndex(combo->findText(name));
            click(dialog, "button32883");
        });
        ASSERT_TRUE(document.OnNewDocument());
        const CAlbumData& album = *document.GetAlbum();
        EXPECT_EQ(platform::FromGbk(album.m_typeName), name);
        EXPECT_EQ(document.m_state, CFolvexDoc::StateNewAlbum);
        // Single pages take one slot each. Double pages share them, with two slots extra: 20 pages
        // would give 20 / 2 + 2 = 12.
        EXPECT_EQ(album.GetSlotCount(), album.m_singlePage ? album.m_pageCount : album.m_pageCount / 2 + 2);
        // The two calendars and the poster must have binding 6, and the other five types must not.
        const bool unbound = name.contains(QString::fromUtf8("台历")) || name.contains(QString::fromUtf8("海报"));
        EXPECT_EQ(album.m_binding == 6, unbound);
    }
    // "返回" abandons the new album.
    CFolvexDoc document;
    whenModal([](QWidget& dialog) { click(dialog, "button2"); });
    EXPECT_FALSE(document.OnNewDocument());
}

TEST_F(LibraryDialogsTest, ManagerAddsANamedTypeAndOffersItLast)
{
    CAlbumtypeSet manager;
    EXPECT_EQ(items(child<QListWidget>(manager, "list1096")), kBuiltInNames);
    // Nothing is selected yet, and this button offers the selected type.
    EXPECT_FALSE(child<QPushButton>(manager, "button1020")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(manager, "button1162")->isEnabled());

    whenModal([](QWidget& editor) {
        auto* name = editor.findChild<QLineEdit*>("edit996");
        name->setText("ab");
        name->setFocus();
        name->setCursorPosition(1);
        // The refused slash must leave the cursor alone too. Putting the old text back with
        // setText would move it to the end, position 2.
        QTest::keyClicks(name, "/");
        EXPECT_EQ(name->text(), "ab");
        EXPECT_EQ(name->cursorPosition(), 1);
        click(editor, "button1");
    });
    click(manager, "button1029");
    auto* all = child<QListWidget>(manager, "list1096");
    ASSERT_EQ(all->count(), 9);
    EXPECT_EQ(all->item(8)->text(), "ab");
    EXPECT_EQ(child<QListWidget>(manager, "list1028")->count(), 8) << "not offered yet";

    all->setCurrentRow(8);
    ASSERT_TRUE(child<QPushButton>(manager, "button1020")->isEnabled());
    click(manager, "button1020");
    EXPECT_EQ(items(child<QListWidget>(manager, "list1028")).last(), "ab");
    click(manager, "button1");
    EXPECT_EQ(manager.result(), QDialog::Accepted);

    // Read back from the file, so this checks what OK saved and not what the lists show. Display
    // order counts from 0, which gives the ninth type 8.
    AlbumTypeList offered;
    ASSERT_TRUE(LoadAlbumTypes(offered, 0));
    ASSERT_EQ(offered.size(), 9u);
    EXPECT_EQ(offered.back().name, "ab");
    EXPECT_EQ(offered.back().displayOrder, 8);
}

TEST_F(LibraryDialogsTest, ChooserReloadsItsTypesAfterTheManagersOk)
{
    CFolvexDoc document;
    CAlbumtypeDlg dialog(document);
    whenModal([](QWidget& manager) {
        auto* chosen = manager.findChild<QListWidget*>("list1028");
        // Row 1 is 12寸横装相册; button105 takes it off the offered list, and removeAt(1) below does
        // the same to the expected names.
        chosen->setCurrentRow(1);
        click(manager, "button105");
        click(manager, "button1");
    });
    click(dialog, "button1020");
    QStringList expected = kBuiltInNames;
    expected.removeAt(1);
    EXPECT_EQ(items(child<QComboBox>(dialog, "combo1099")), expected + QStringList{QString::fromUtf8("自定义画册")});

    whenModal([](QWidget& manager) { click(manager, "button2"); });
    click(dialog, "button1020");
    // Seven types are left after the first visit, and the custom entry makes eight.
    EXPECT_EQ(child<QComboBox>(dialog, "combo1099")->count(), 8) << "Cancel wrote nothing";
}

TEST_F(LibraryDialogsTest, ManagerStaysOpenWhenTheSaveFails)
{
    // A folder under the file's own name makes writing the file fail without any change of
    // permissions.
    QDir().mkpath(library_files::UserFilePath(library_files::kAlbumTypeFile));
    CAlbumtypeSet manager;
    manager.show();
    click(manager, "button1");
    EXPECT_TRUE(manager.isVisible());
    EXPECT_EQ(messages.Messages().size(), 1);
}

TEST_F(LibraryDialogsTest, EditorSinglePagesFixTheBinding)
{
    tagALBUMTYPE type = MakeCustomAlbumType(-1);
    // Starts the editor on double pages, where the binding can still be chosen.
    type.singlePage = 0;
    CAlbumEdit editor(type, true);
    EXPECT_FALSE(child<QWidget>(editor, "edit996")->isEnabled()) << "name locked";
    EXPECT_TRUE(child<QWidget>(editor, "combo1099")->isEnabled());
    click(editor, "radio1146");
    EXPECT_FALSE(child<QWidget>(editor, "combo1099")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(editor, "check1131")->isChecked());
    // Going back to double pages makes check1131 usable again but doesn't tick it.
    click(editor, "radio1145");
    EXPECT_TRUE(child<QWidget>(editor, "check1131")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(editor, "check1131")->isChecked());

    // The chooser has a check1060 too, with another meaning; here it withdraws butterfly binding.
    click(editor, "check1060");
    EXPECT_EQ(child<QComboBox>(editor, "combo1099")->currentIndex(), 1) << "butterfly no longer allowed";
    child<QLineEdit>(editor, "edit994")->setText("301");
    editor.show();
    click(editor, "button1");
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(messages.Messages(), QStringList{QString::fromUtf8("请输入一个介于 0 和 300 之间的整数。")});
}

TEST_F(LibraryDialogsTest, AlbumInformationOfALandscapeAlbum)
{
    CAlbumData album;
    // The type name is held in GBK. It alone marks the album as landscape, as the page set below
    // is taller than wide.
    album.m_typeName = platform::Gbk("12寸横装相册");
    album.m_binding = 2;
    album.m_pageWidth = 210;
    album.m_pageHeight = 297;
    CBindingType dialog(album);
    EXPECT_EQ(child<QLabel>(dialog, "label1139")->text(), "210.00 X 297.00");
    EXPECT_EQ(child<QLabel>(dialog, "label1140")->text(), "20");
    EXPECT_FALSE(child<QWidget>(dialog, "radio1176")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(dialog, "radio1182")->isChecked());
    click(dialog, "radio1183");
    child<QLineEdit>(dialog, "edit990")->setText("200");
    click(dialog, "button1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One edit sets the resolution in both directions.
    EXPECT_EQ(album.m_resolutionX, 200.0f);
    EXPECT_EQ(album.m_resolutionY, 200.0f);
    // The values follow the buttons: binding 2 was shown as radio1182, and radio1183 gives 3.
    EXPECT_EQ(dialog.Information().Binding(), 3);
    EXPECT_EQ(dialog.Information().SpreadEditAllowed(), 1);
}
