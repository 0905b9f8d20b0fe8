/*
 * Runs the program and sends its commands through the main frame to check that those enabled on a
 * page find a receiver that takes them. sentIds gathers the ids from the frame's actions and the
 * key table, emptyPage and the add helpers build a page state, and walkStep sends one id and turns
 * the frame's delivery record into a message, empty on success. A timer cancels dialogs and menus,
 * and web addresses go to UrlCatcher, so a command does not wait for a user. Commands that stay
 * disabled must be listed with a reason or be marked pending in the command table.
 */
#include "tests/app/ui/ProgramStart.h"
#include "tests/canvas/CanvasFixtures.h"
#include "tests/document/AlbumFixtures.h"

#include "app/CommandActions.h"
#include "app/CommandRegistry.h"
#include "app/ui/CFolvexView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/OrderCommands.h"
#include "app/ui/RibbonBar.h"
#include "canvas/CanvasController.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CFolvexDoc.h"
#include "document/CModelArea.h"
#include "document/CommandIds.h"
#include "document/MainViewServices.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"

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
#include <string>

#include <gtest/gtest.h>

namespace {

// Takes the web addresses the program opens, instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by its name through setUrlHandler, so it has to stay a slot of a Q_OBJECT class that
    // takes one QUrl.
    void open(const QUrl& url) { opened << url; }
};

// Commands that no state of the walk enables, and why.
const std::map<int, const char*> kDisabledWithoutTheirState = {
    {ID_FILE_PRINT, "only while a print preview is shown"},
    {ID_FILE_PRINT_DIRECT, "only while a print preview is shown"},
    {IDR_MASKCANCEL, "a photo with a mask picture"},
    {IDR_DELETEBOUNDARY, "a photo with a frame picture"},
    {IDD_PHOTOTEMPLATE, "a photo with a mask or a frame picture"},
    {ID_DELIMAGEBOUNDARY, "a photo with an outline or a filled style"},
    {ID_DELSHADOW, "an element with a shadow"},
    {IDC_PHOTOZOOMIN, "a photo showing a part of its picture"},
    // Walked after 调整 has turned fitting on.
    {IDC_PHOTOCLIPSWITCH, "a photo with an outline, or a text not fitted to an outline"},
    {IDC_TEXTALIGNMENT_TOP, "a text not fitted to an outline"},
    {IDC_TEXTALIGNMENT_MID, "a text not fitted to an outline"},
    {IDC_TEXTALIGNMENT_BOTTOM, "a text not fitted to an outline"},
    {IDC_FONT_VERT_DIRECTSHOW, "a vertical text"},
    {IDD_FILLMODEALTERNATE, "a selection of shapes"},
    {IDD_FILLMODEOUTLINE, "a selection of shapes"},
    {IDC_SHAPETOCARTOON, "a filled shape with an outline"},
    {IDC_INSERTVERTEX, "a free shape with a selected node"},
    {IDC_DELETEVERTEX, "a free shape with a selected node of five or more"},
    {IDC_EXTCARTOON, "a comic element"},
    {IDC_ADDLEADLINE, "a comic element"},
    {IDC_LINELEADSHAPE, "a comic element"},
    {IDC_ARCLEADSHAPE, "a comic element"},
    {IDC_BOBLELEADSHAPE, "a comic element"},
    {IDC_DELETELEADLINE, "a balloon with two lead lines"},
    {IDC_EDITCARTOONFEATHER, "a balloon under editing"},
    {IDM_DELCARTNODE, "a balloon under editing with a current node"},
};

// Holds what the walk needs around the running program. Commands really run here and may change
// the page, the selection or the album, so a state is built from emptyPage and not from what the
// last step left.
class CommandWalk : public shelltest::RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
        // Every dialog and menu a command opens is answered with Cancel.
        closer.setInterval(5);
        // A modal dialog or menu runs its own event loop inside OnCommand, and this timer fires in
        // that loop; without it the test would hang there. A tick closes at most one popup and one
        // dialog, so nested ones go one after the other on later ticks.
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
        closer.stop();
        // The handlers are process-wide and point at urls, a member of this fixture, so they are
        // removed before it goes away.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        RunningProgram::TearDown();
    }

    // An album open on its second page, nothing on it, nothing running.
    void emptyPage()
    {
        view->OnCommand(VIEW_CLOSE_HTML_PANE); // back from a help or web page
        if (!doc->GetAlbum())
            frame->OnCommand(IDD_FILE_NEW);
        QApplication::processEvents();
        // Slot 1 is the second page. Going to the cover first makes the single step forward end
        // there from whichever page was current.
        if (doc->m_currentSlot != 1) {
            frame->OnCommand(ID_COVER_PAGE);
            frame->OnCommand(ID_NEXT_PAGE);
        }
        CanvasController& c = canvas();
        // Undoes what the states of the walk set: elements, selection, tool mode, curve points,
        // backgrounds, base picture name, slots, page colour and m_separatePages. A new state that
        // sets anything else needs its reset here, or it leaks into the states after it.
        c.EndTextEditing();
        c.SetToolMode(0);
        Env().m_curvePoints.clear();
        c.ClearElements();
        c.SetSelected(-1);
        c.SetMultiSelection({});
        c.SetBackground(0, nullptr);
        c.SetBackground(1, nullptr);
        canvastest::EditBasePicture(c, [&](CResImage& b) { b.m_name.clear(); });
        c.ClearSlots();
        c.SetPageColourApplied(0);
        doc->GetAlbum()->m_separatePages = 0;
    }
    int add(std::unique_ptr<CRendImage> element)
    {
        CanvasController& c = canvas();
        // The position comes from the element count before the append: the first three stand at x
        // 40, 70 and 100 and, being 120 wide, overlap.
        element->m_frameX = 40 + 30 * int(c.Elements().size());
        element->m_frameY = 40;
        element->m_frameWidth = 120;
        element->m_frameHeight = 90;
        const int index = c.AppendElementOnTop(std::move(element));
        c.SetSelected(index);
        // The new element joins the multiple selection and is also the single selected one, so
        // after two calls on an empty page both are selected and the second is current.
        std::vector<uint32_t> selection = c.MultiSelection();
        selection.push_back(uint32_t(index));
        c.SetMultiSelection(selection);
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
    // Every category's panels are built, so that each of their commands has its action.
    if (RibbonBar* ribbon = frame.Ribbon()) {
        // Categories count from 1, and the one shown before is put back so that collecting ids
        // leaves the ribbon on the same category.
        const int shown = ribbon->ActiveCategory();
        for (int category = 1; category <= int(ribbon->CategoryNames().size()); ++category)
            ribbon->SetActiveCategory(category);
        ribbon->SetActiveCategory(shown);
    }
    // A set, because a command may have both a control and a key; it is then walked once, and the
    // ids come out in ascending order.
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

// Sends one command as its control would; what is wrong with its road, or
// empty when a receiver took it.
std::string walkStep(CMainFrame& frame, int id)
{
    const std::string name = std::string(commands::Find(id)->name) + " (" + std::to_string(id) + ")";
    if (!frame.OnCommand(id))
        return name + " is not routed";
    // The record describes the last command, so it is read before another one goes out. A refused
    // id can differ from the one sent: ID_HELP is delivered as 35331, and that is the number
    // reported.
    const CMainFrame::Delivery& d = frame.LastDelivery();
    if (!d.refused.empty()) {
        std::string refused;
        for (int r : d.refused)
            refused += std::to_string(r) + " ";
        return name + ": not taken by the receiver of " + refused;
    }
    if (d.answered == 0)
        return name + " reached nothing";
    return "";
}

} // namespace

// The walk's step sees a command whose handler is gone, on each road a
// handler is installed on: the main view's and the frame's own.
TEST_F(CommandWalk, AStepFindsACommandWhoseHandlerIsGone)
{
    emptyPage();
    frame->UpdateCommandStates();
    for (int id : std::initializer_list<int>{IDM_BINDING, IDC_LOCALHELP})
        ASSERT_TRUE(frame->Actions().Action(id)->isEnabled()) << id;
    // Taken once with its handler in place, so the failure below comes from the removal alone.
    EXPECT_EQ(walkStep(*frame, IDM_BINDING), "");

    view->SetCommandHandler(IDM_BINDING, nullptr);
    frame->SetFrameCommandHandler(IDC_LOCALHELP, nullptr);
    // The blank at the end comes from walkStep, which puts one after each refused id.
    EXPECT_EQ(walkStep(*frame, IDM_BINDING), "IDM_BINDING (35143): not taken by the receiver of 35143 ");
    EXPECT_EQ(walkStep(*frame, IDC_LOCALHELP), "IDC_LOCALHELP (35331): not taken by the receiver of 35331 ");
    // Help keys reach the same frame handler under its id.
    EXPECT_EQ(walkStep(*frame, ID_HELP), "ID_HELP (57670): not taken by the receiver of 35331 ");
}

// The view has a handler for each row of its table and none without one,
// and each of its row handlers takes only the rows that name it.
TEST_F(CommandWalk, TheViewsHandlersAreTheRowsOfItsTable)
{
    std::set<int> rows;
    for (const commands::ViewRow& row : commands::ViewRows())
        rows.insert(row.id);
    // The fill effects dialog is asked for by the format toolbar's message.
    rows.insert(MSG_FILL_EFFECTS);
    const std::vector<int> handled = view->HandledCommands();
    // Compared as sets, a missing handler and a handler without a row both fail.
    EXPECT_EQ(std::set<int>(handled.begin(), handled.end()), rows);

    using H = commands::ViewHandler;
    for (const commands::ViewRow& row : commands::ViewRows()) {
        // A row's own handler is left out because calling it would carry the command out; the
        // others have to return false.
        if (row.handler != H::Window) {
            EXPECT_FALSE(view->RunWindowCommand(row.id)) << row.name;
        }
        if (row.handler != H::Document) {
            EXPECT_FALSE(view->RunDocumentCommand(row.id)) << row.name;
        }
        if (row.handler != H::Account) {
            EXPECT_FALSE(view->RunAccountCommand(row.id)) << row.name;
        }
        if (row.handler != H::Order) {
            EXPECT_FALSE(order_commands::Run(*view, row.id)) << row.name;
        }
    }
}

// Goes through the whole id list once per state and keeps in walked the ids that were enabled at
// least once. The loop after the walk then judges each id over all states together, so a command
// needs only one state that enables it.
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
        {"the lower of two photos",
         [this] {
             emptyPage();
             add(photoElement());
             add(photoElement());
             // add left both photos selected; this leaves only index 0, the one underneath.
             canvas().SetSelected(0);
             canvas().SetMultiSelection({0});
         }},
        {"a group of two photos",
         [this] {
             emptyPage();
             add(photoElement());
             add(photoElement());
             canvas().OnCommand(VIEW_GROUP);
         }},
        {"a photo on a page with backgrounds, a base picture, a template slot and its own colour",
         [this] {
             emptyPage();
             CanvasController& c = canvas();
             c.SetBackground(0, photoElement());
             c.SetBackground(1, photoElement());
             canvastest::EditBasePicture(c, [&](CResImage& b) { b.m_name = "base.jpg"; });
             c.AddSlot(std::make_unique<CModelArea>());
             c.SetPageColourApplied(1);
             add(photoElement());
         }},
        {"a curve being drawn",
         [this] {
             emptyPage();
             canvas().SetToolMode(TM_SPLINE_INPUT);
             Env().m_curvePoints = {{10, 10}, {60, 20}, {90, 70}, {40, 90}, {20, 50}};
         }},
        {"an album that allows editing across its pages",
         [this] {
             emptyPage();
             doc->GetAlbum()->m_separatePages = 1;
         }},
    };

    const std::vector<int> ids = sentIds(*frame);
    ASSERT_FALSE(ids.empty());
    std::set<int> walked;
    for (const State& state : states) {
        // A page is rebuilt only after a command ran, since a disabled one is skipped and changes
        // nothing. With the first id disabled and the second enabled, both share one page and the
        // third gets a new one.
        bool prepared = false; // the state is as made: no command ran since
        for (int id : ids) {
            if (!prepared) {
                state.prepare();
                frame->UpdateCommandStates();
                prepared = true;
            }
            if (!frame->Actions().Action(id)->isEnabled())
                continue;
            prepared = false;
            walked.insert(id);
            EXPECT_EQ(walkStep(*frame, id), "") << " with " << state.name;
            // Lets work that the command posted run now, before the next page is prepared.
            QApplication::processEvents();
        }
    }
    // Each id ends in one of three ways: walked, and it must not be in the list; pending, and
    // sending it must end in a refusal; neither, and the list must name it. A list entry thus
    // fails as soon as some state enables its command.
    for (int id : ids) {
        const commands::Row* row = commands::Find(id);
        if (walked.count(id)) {
            EXPECT_EQ(kDisabledWithoutTheirState.count(id), 0u) << id << " is enabled after all";
        } else if (row->rule == commands::Rule::Pending) {
            // Off until it has a handler: once one takes it, its row needs its rule.
            emptyPage();
            // Sent straight to the frame although its action was never enabled, because only a
            // delivery shows whether a receiver takes it.
            frame->OnCommand(id);
            EXPECT_FALSE(frame->LastDelivery().refused.empty())
                << row->name << " (" << id << ") has a handler now: give its row its rule";
        } else {
            EXPECT_EQ(kDisabledWithoutTheirState.count(id), 1u)
                << row->name << " (" << id << ") is never enabled and not listed";
        }
    }

    emptyPage();
    ASSERT_TRUE(frame->OnCommand(ID_APP_EXIT));
    EXPECT_TRUE(frame->LastDelivery().refused.empty());
}

#include "CommandWalkTest.moc"
