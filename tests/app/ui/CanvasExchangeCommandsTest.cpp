/*
 * Sends copy, paste and template commands to the canvas exchange commands and checks what they
 * leave behind: elements on the canvas, a filled clipboard, or a file in the user's template
 * folder. Each test builds an ExchangeFixture, which gives the commands a controller, a next
 * receiver that records what is handed on, and a lambda in place of the file dialog. The lambda
 * notes the question and returns answer, so a test decides what the dialog yields.
 */
#include "app/ui/CanvasExchangeCommands.h"
#include "tests/canvas/CanvasFixtures.h"
#include "tests/document/AlbumFixtures.h"

#include "canvas/ElementClipboard.h"
#include "document/CFolvexDoc.h"
#include "document/CommandIds.h"
#include "document/CurrentWorkingStorage.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/NamedStorage.h"
#include "tests/support/MessageRecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Remembers the commands that were passed on.
struct NextReceiver : CommandReceiver {
    bool OnCommand(int id) override
    {
        passed.push_back(id);
        return true;
    }
    std::vector<int> passed;
};

struct ExchangeFixture : CanvasFixture {
    ExchangeFixture() : storage(platform::NamedStorage::CreateTemporary()), scope(storage.get())
    {
        // Env() outlives the fixture, so the destructor takes this pointer back; its body runs
        // before doc is destroyed, and no later test meets a dead document.
        Env().m_pDocument = &doc;
        album->m_typeName = platform::Gbk("相册/A4");
    }
    ~ExchangeFixture() { Env().m_pDocument = nullptr; }
    // Declared before scope, which is built from it and must be gone before it: members are
    // destroyed in reverse order.
    std::unique_ptr<platform::NamedStorage> storage;
    ScopedWorkingStorage scope;
    CFolvexDoc doc;
    NextReceiver next;
    QStringList asked;
    QString answer;
    CanvasExchangeCommands commands{*controller, next,
                                    [this](const QString& suffix, const QString& name, const QString&) {
                                        asked << suffix + " " + name;
                                        return answer;
                                    }};
    velmora::test::MessageRecorder messages;
};

TEST(CanvasExchangeCommands, CopyAndPasteGoThroughTheClipboard)
{
    ExchangeFixture f;
    f.AddSelected(Element(kElementShape, 100, 100, 60, 60));
    EXPECT_TRUE(f.commands.OnCommand(CANVAS_COPY));
    EXPECT_TRUE(ElementClipboard::HasElements());
    EXPECT_TRUE(f.commands.OnCommand(CANVAS_PASTE));
    EXPECT_EQ(f.controller->Elements().size(), 2u);
    EXPECT_TRUE(f.commands.OnCommand(IDC_ZOOMIN));
    EXPECT_EQ(f.next.passed, std::vector<int>{IDC_ZOOMIN}) << "other commands go on";
}

TEST(CanvasExchangeCommands, AutomaticTemplatesGoToTheUsersTemplateSet)
{
    ExchangeFixture f;
    ASSERT_TRUE(f.doc.GetAlbum());
    f.doc.GetAlbum()->m_typeName = f.album->m_typeName;
    f.Add(Element(kElementShape, 100, 100, 60, 60));
    f.messages.QueueReply(platform::IDYES); // no photo: save anyway
    EXPECT_TRUE(f.commands.OnCommand(ID_FIXEDTEMPLATE));
    const QString folder = CanvasExchangeCommands::UserTemplateFolder();
    EXPECT_TRUE(folder.startsWith(QDir(platform::paths::UserDataDir()).absolutePath()));
    // The slash in 相册/A4 becomes an underscore; kept, it would nest two folders.
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/template/相册_A4/用户模板")))
        << folder.toStdString() << ": the type name is one folder";
    const QStringList saved = QDir(folder).entryList({"ut*.mbk"}, QDir::Files);
    EXPECT_EQ(saved.size(), 1);
    EXPECT_TRUE(f.asked.isEmpty()) << "no dialog for the automatic name";

    // With the dialog; cancelled writes nothing.
    EXPECT_TRUE(f.commands.OnCommand(ID_SAVEASMODEL));
    // Suffix, a space and the proposed name; the empty answer stands for Cancel.
    EXPECT_EQ(f.asked, QStringList{"mbk 用户模板01.mbk"});
}

} // namespace
