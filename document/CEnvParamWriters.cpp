// The named writers of CEnvParam: what a layer that does not own a part may
// change of it.
#include "document/CEnvParam.h"

#include "document/DatabaseConnection.h"

#include <algorithm>

namespace {

// An owner that goes away clears the pointer only while it is still the one
// held: a newer owner may have taken its place.
template <typename T>
void forgetIfHeld(T*& held, const T* leaving)
{
    // Only the addresses are compared, so a leaving owner can call this from its own destructor.
    if (held == leaving)
        held = nullptr;
}

} // namespace

void CEnvParam::ToggleGrid()
{
    m_useGrid = m_useGrid ? 0 : 1;
}

void CEnvParam::ToggleRuler()
{
    m_useRuler = m_useRuler ? 0 : 1;
}

// Changes the value in memory only: WriteRegistrySettings stores it under STARTSELECTALBUM, and
// LoadAtStartup reads it back at the next start.
void CEnvParam::SetChooseAlbumTypeAtStart(int32_t choice)
{
    m_chooseAlbumTypeAtStart = choice;
}

void CEnvParam::SetPickedTemplate(const std::string& name)
{
    m_pickedTemplate = name;
}

void CEnvParam::SetArtShapeId(int32_t id)
{
    m_artShapeId = id;
}

void CEnvParam::SetStyleChanged(bool changed)
{
    m_styleChanged = changed ? 1 : 0;
}

void CEnvParam::SetStyleMemo(int32_t memo)
{
    m_styleMemo = memo;
}

void CEnvParam::SetDefaultFaceName(const std::string& faceName)
{
    m_defaultFaceName = faceName;
}

void CEnvParam::ClearChangeFlags()
{
    m_changeFlags.fill(0);
}

void CEnvParam::MarkChange(StyleChangeFlag flag)
{
    // The sign is tested before the cast, and a flag outside the array is ignored.
    if (flag >= 0 && flag < kChangeFlagCount)
        m_changeFlags[std::size_t(flag)] = 1;
}

void CEnvParam::MarkCalendarParamsChanged(int count)
{
    // A negative count becomes 0 before the cast; cast first, -1 would turn into a huge size and
    // mark the whole array. A count beyond the array marks all of it, and flags from n on keep
    // their values.
    const auto n = std::clamp<std::size_t>(std::size_t(std::max(count, 0)), 0, m_calendarParam.changed.size());
    std::fill_n(m_calendarParam.changed.begin(), n, 1);
}

// Raises the flag that TakePageBackgroundChoice consumes; ShowPageBackground sets the same colour
// without raising it.
void CEnvParam::ChoosePageBackground(COLORREF colour)
{
    m_pageBackground = colour;
    m_pageBackgroundChanged = 1;
}

bool CEnvParam::TakePageBackgroundChoice()
{
    // A choice is reported once: the first call after it returns true and lowers the flag, the
    // next returns false until another choice is made.
    if (!m_pageBackgroundChanged)
        return false;
    m_pageBackgroundChanged = 0;
    return true;
}

void CEnvParam::ShowPageBackground(COLORREF colour)
{
    m_pageBackground = colour;
}

void CEnvParam::ToggleFixedDesignSize()
{
    m_fixedDesignSize = m_fixedDesignSize ? 0 : 1;
}

void CEnvParam::ToggleTextDirection()
{
    // Switches between 1 and 2; any other value, such as 0, becomes 1.
    m_textDirection = m_textDirection == 1 ? 2 : 1;
}

void CEnvParam::ToggleRotateAll(bool calendarToo)
{
    m_rotateAll = m_rotateAll ? 0 : 1;
    // The calendar takes the new value instead of being toggled itself, so the two agree
    // afterwards even if they differed before.
    if (calendarToo)
        m_calendarParam.verticalMonthLetters = m_rotateAll;
}

void CEnvParam::ToggleWrap()
{
    m_wrap = m_wrap ? 0 : 1;
}

void CEnvParam::ClearCurve()
{
    m_curvePoints.clear();
    m_curvePointMarks.clear();
}

void CEnvParam::SetThumbPaneShown(bool shown)
{
    m_thumbPaneShown = shown ? 1 : 0;
}

void CEnvParam::ToggleThumbPane()
{
    m_thumbPaneShown = m_thumbPaneShown ? 0 : 1;
}

// Two pages are stored as 1, one page as 0.
void CEnvParam::SetSinglePageArrangement(bool twoPages)
{
    m_singlePageArrangement = twoPages ? 1 : 0;
}

void CEnvParam::ToggleSinglePageArrangement()
{
    m_singlePageArrangement = m_singlePageArrangement ? 0 : 1;
}

void CEnvParam::SetAddToSelection(int32_t flag)
{
    m_addToSelection = flag;
}

void CEnvParam::SetWindowAreas(const IntRect& canvas, const IntRect& thumbPane)
{
    m_canvasArea = canvas;
    m_thumbPaneArea = thumbPane;
}

void CEnvParam::SetUndoAvailable(bool available)
{
    m_undoAvailable = available ? 1 : 0;
}

void CEnvParam::SetRedoAvailable(bool available)
{
    m_redoAvailable = available ? 1 : 0;
}

bool CEnvParam::ToggleFullScreenPreview()
{
    m_fullScreenPreview = m_fullScreenPreview ? 0 : 1;
    return m_fullScreenPreview != 0;
}

// Moves the pointer only: the working storage that pictures load from is published separately by
// CFolvexDoc::publishStorage.
void CEnvParam::SetDocument(CFolvexDoc* document)
{
    m_pDocument = document;
}

void CEnvParam::ForgetDocument(const CFolvexDoc* document)
{
    forgetIfHeld(m_pDocument, document);
}

void CEnvParam::SetMainView(CFolvexView* view)
{
    m_pMainView = view;
}

void CEnvParam::ForgetMainView(const CFolvexView* view)
{
    forgetIfHeld(m_pMainView, view);
}

void CEnvParam::SetMainViewServices(MainViewServices* services)
{
    m_pMainViewServices = services;
}

void CEnvParam::ForgetMainViewServices(const MainViewServices* services)
{
    forgetIfHeld(m_pMainViewServices, services);
}

// May be null: CFolvexDoc tests the pointer before each use and then goes without album types,
// chooser or resource download.
void CEnvParam::SetLibraryServices(LibraryServices* services)
{
    m_pLibraryServices = services;
}

void CEnvParam::SetOnlineServices(OnlineServices* services)
{
    m_pOnlineServices = services;
}

void CEnvParam::CloseDatabase()
{
    m_database.reset();
}

// CFolvexDoc::OnSaveDocument and ResetDefaults also clear this flag, writing the member directly.
void CEnvParam::SetChangedSinceAutosave(bool changed)
{
    m_changedSinceAutosave = changed ? 1 : 0;
}

void CEnvParam::SetDataVersionRead(const std::string& version)
{
    m_dataVersionRead = version;
}
