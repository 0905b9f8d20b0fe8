/*
 * Sends the program's commands one by one in several page states and checks that each enabled one
 * is accepted by a receiver. sentIds gathers the ids, each state rebuilds its page before every
 * command, and LastDelivery tells who answered or refused. A timer cancels dialogs and menus
 * meanwhile, and web addresses go to UrlCatcher. Commands that were enabled in no state must be
 * listed in kDisabledWithoutTheirState, and exit is sent at the very end.
 */
#include "tests/document/AlbumFixtures.h"
#include "tests/shell/ProgramStart.h"

#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CFolvexDoc.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"
#include "shell/CMainFrame.h"
#include "shell/CommandActions.h"
#include "shell/CommandRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

// Takes the web addresses the program opens, instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by the name given in setUrlHandler, so it must remain a slot
    // called open that takes a QUrl.
    void open(const QUrl& url) { opened << url; }
};

// Commands that no state of the walk enables, and why.
const std::map<int, const char*> kDisabledWithoutTheirState = {
    {ID_FILE_PRINT, "only while a print preview is shown"},
    {ID_FILE_PRINT_DIRECT, "only while a print preview is shown"},
};

class CommandWalk : public shelltest::RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
        // Every dialog and menu a command opens is answered with Cancel.
        closer.setInterval(5);
        // A modal dialog blocks OnCommand in its own event loop, where this timer still fires;
        // without it the walk would hang at the first dialog. A popup is closed before the dialog
        // is rejected.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        closer.start();
        photo = dir.filePath(QStringLiteral("walk.jpg"));
        doctest::WriteFile(photo, doctest::JpegBytes(Qt::blue, 64, 48));
    }
    void TearDown() override
    {
        // The timer stops and the handlers are removed before the base class tears the program
        // down; the handlers point at urls, which dies with the fixture.
        closer.stop();
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        RunningProgram::TearDown();
    }

    // An album open on its second page, nothing on it, nothing running.
    void emptyPage()
    {
        view->OnCommand(178); // back from a help or web page
        // An earlier command may have closed the album.
        if (!doc->GetAlbum())
            frame->OnCommand(IDD_FILE_NEW);
        QApplication::processEvents();
        if (doc->m_currentSlot != 1) {
            // Going to the cover first gives a known start, so one step forward reaches slot 1
            // from whatever page the last command left.
            frame->OnCommand(ID_COVER_PAGE);
            frame->OnCommand(ID_NEXT_PAGE);
        }
        CanvasController& c = canvas();
        c.EndTextEditing();
        c.m_toolMode = 0;
        Env().m_curvePoints.clear();
        // The z-order and both selections hold indexes into m_elements, so they are emptied
        // together with it; a leftover index would point at nothing.
        c.m_elements.clear();
        c.m_zOrder.clear();
        c.m_selected = -1;
        c.m_multiSelection.clear();
    }
    int add(std::unique_ptr<CRendImage> element)
    {
        CanvasController& c = canvas();
        // Elements are shifted by 30 so that they overlap without coinciding: the third, with two
        // already there, gets x = 40 + 30 * 2 = 100.
        element->m_frameX = 40 + 30 * int(c.m_elements.size());
        element->m_frameY = 40;
        element->m_frameWidth = 120;
        element->m_frameHeight = 90;
        c.m_elements.push_back(std::move(element));
        const int index = int(c.m_elements.size() - 1);
        c.m_zOrder.push_back(uint32_t(index));
        // The newest element becomes the selected one while the multiple selection keeps growing.
        // After three photos m_selected is 2 and m_multiSelection holds 0, 1 and 2.
        c.m_selected = index;
        c.m_multiSelection.push_back(uint32_t(index));
        return index;
    }
    std::unique_ptr<CRendImage> photoElement()
    {
        return doctest::Photo(platform::LocalPathToStored(photo), kImageFromFile);
    }
    std::unique_ptr<CRendImage> textElement()
    {
        auto text = std::make_unique<CArtfont>();
        text->m_kind = kElementArtFont;
        text->m_text = platform::Gbk("标题");
        return text;
    }

    UrlCatcher urls;
    QTimer closer;
    QString photo;
};

// Every command that a ribbon control, a gallery item or a key sends.
std::vector<int> sentIds(CMainFrame& frame)
{
    // A set, because the same command can have both an action and a key; it is then walked once
    // per state, in ascending order of id.
    std::set<int> ids;
    for (int id : frame.Actions().Ids())
        ids.insert(id);
    for (const commands::Accelerator& a : commands::Accelerators())
        ids.insert(a.id);
    std::vector<int> sent;
    for (int id : ids) {
        const commands::Row* row = commands::Find(id);
        // A menu only opens its items; exit is walked last.
        if (row && (row->route == commands::Route::Menu || row->route == commands::Route::None))
            continue;
        if (id != ID_APP_EXIT)
            sent.push_back(id);
    }
    return sent;
}

} // namespace

TEST_F(CommandWalk, EveryEnabledCommandReachesAHandlerThatTakesIt)
{
    struct State {
        const char* name;
        std::function<void()> prepare;
    };
    const State states[] = {
        {"an empty page", [this] { emptyPage(); }},
        {"a photo",
         [this] {
             emptyPage();
             add(photoElement());
         }},
        {"two photos",
         [this] {
             emptyPage();
             add(photoElement());
             add(photoElement());
         }},
        {"three photos",
         [this] {
             emptyPage();
             for (int i = 0; i < 3; ++i)
                 add(photoElement());
         }},
        {"a text",
         [this] {
             emptyPage();
             add(textElement());
         }},
        {"a calendar",
         [this] {
             emptyPage();
             canvas().InsertCalendarAt(QPoint(60, 60));
         }},
    };

    const std::vector<int> ids = sentIds(*frame);
    ASSERT_FALSE(ids.empty());
    std::set<int> walked;
    for (const State& state : states) {
        for (int id : ids) {
            // Prepared anew for each command, since the one before may have changed the page, the
            // selection or the album.
            state.prepare();
            // The actions' enabled flags still describe the page before prepare until this runs.
            frame->UpdateCommandStates();
            // A command without an action, such as one sent only by a key, is judged by the update
            // rules on a default snapshot, so its answer does not depend on the prepared page.
            QAction* action = frame->Actions().Has(id) ? frame->Actions().Action(id) : nullptr;
            const bool enabled = action ? action->isEnabled()
                                        : CommandUpdateRules::Evaluate(id, UpdateSnapshot{}).enabled;
            if (!enabled)
                continue;
            walked.insert(id);
            ASSERT_TRUE(frame->OnCommand(id)) << id << " with " << state.name;
            // Describes the latest command, so it is read before events are processed or another
            // command is sent. An empty refused list is not enough: a command that reached nobody
            // has one too, hence the check on answered.
            const CMainFrame::Delivery& d = frame->LastDelivery();
            std::string refused;
            for (int r : d.refused)
                refused += std::to_string(r) + " ";
            EXPECT_TRUE(d.refused.empty()) << commands::Find(id)->name << " (" << id << ") with " << state.name
                                           << ": not taken by the receiver of " << refused;
            EXPECT_GT(d.answered, 0) << commands::Find(id)->name << " (" << id << ") with " << state.name
                                     << " reached nothing";
            QApplication::processEvents();
        }
    }
    // Checks the list both ways: a command that was walked must not be in it, and one that never
    // was must be. A new command that no state enables therefore fails here until a state or an
    // entry is added.
    for (int id : ids) {
        if (walked.count(id))
            EXPECT_EQ(kDisabledWithoutTheirState.count(id), 0u) << id << " is enabled after all";
        else
            EXPECT_EQ(kDisabledWithoutTheirState.count(id), 1u)
                << commands::Find(id)->name << " (" << id << ") is never enabled and not listed";
    }

    emptyPage();
    // Kept for last because the commands above need the program still running.
    ASSERT_TRUE(frame->OnCommand(ID_APP_EXIT));
    EXPECT_TRUE(frame->LastDelivery().refused.empty());
}

#include "CommandWalkTest.moc"
