/*
 * Runs the choice of an album type, from the offered list to a new blank album in the document.
 * FillTypeList has to come first: it loads the types and selects one, and ShowAlbumType then
 * copies that type into m_working and its sizes into m_fields. Later choices change these copies
 * and m_binding, not the list. CreateBlankAlbum reads the edits a last time, merges both copies
 * into one type and builds the album from it. Combo box items and list indexes differ; m_items
 * maps the first to the second.
 */
#include "library/AlbumTypeChooser.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "library/AlbumTypeFile.h"
#include "platform/Gbk.h"

#include <algorithm>

namespace {

// Items before the first item of a greater display order, so that types of
// equal order keep their list order.
std::vector<int> itemsByDisplayOrder(const AlbumTypeList& types)
{
    std::vector<int> items;
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        // An insertion sort that keeps ties in order: display orders 2, 1, 2 give the items 1, 0,
        // 2.
        const auto at = std::find_if(items.begin(), items.end(), [&](int other) {
            return types[size_t(other)].displayOrder > types[size_t(i)].displayOrder;
        });
        items.insert(at, i);
    }
    return items;
}

} // namespace

void AlbumTypeChooser::FillTypeList(const std::string& gbkCurrentType, int32_t currentBinding)
{
    if (!LoadAlbumTypes(m_types, 0) || m_types.empty())
        FillDefaultAlbumTypes(m_types);
    // Added before the ordering, so the custom entry is placed by its own display order too. It
    // also means the list is never empty, which the use of item 0 below relies on.
    m_types.push_back(MakeCustomAlbumType(static_cast<int32_t>(m_types.size())));
    m_items = itemsByDisplayOrder(m_types);

    const QString current = platform::FromGbk(gbkCurrentType);
    int found = -1;
    for (int item = 0; item < static_cast<int>(m_items.size()) && found < 0; ++item) {
        // Compared as Unicode, since the second byte of a GBK character can equal an ASCII letter
        // and ignoring case on raw bytes could match wrongly.
        if (platform::FromGbk(m_types[size_t(m_items[size_t(item)])].name).startsWith(current, Qt::CaseInsensitive))
            found = item;
    }
    m_selected = std::max(found, 0);
    // Has to be set before ShowAlbumType, which keeps this binding when a type was found and
    // replaces it when none was.
    m_binding = currentBinding;
    ShowAlbumType(m_items[size_t(m_selected)], found < 0);
}

void AlbumTypeChooser::SelectItem(int item)
{
    if (item < 0 || item >= static_cast<int>(m_items.size()))
        return;
    m_selected = item;
    ShowAlbumType(m_items[size_t(item)], true);
}

void AlbumTypeChooser::ShowAlbumType(int listIndex, bool takeDefaultBinding)
{
    if (listIndex < 0 || listIndex >= static_cast<int>(m_types.size()))
        return;
    // A fresh copy, so choices made on the type shown before are dropped.
    m_working = m_types[size_t(listIndex)];
    if (takeDefaultBinding)
        m_binding = m_working.binding;
    // Also corrects a binding carried over from the current album, not just the type's default.
    if (m_binding == BindingButterfly && m_working.butterflyAllowed == 0)
        m_binding = BindingHardShell;
    m_fields.Show(m_working);
}

AlbumTypeChooser::Controls AlbumTypeChooser::GetControls() const
{
    Controls c;
    c.singlePage = m_working.singlePage;
    // For other types the defaults of Controls stay: all four radios disabled and none checked.
    if (m_working.bindingChangeable == 1) {
        c.bindingEnabled = {m_working.butterflyAllowed == 1, true, true, true};
        if (m_binding >= BindingButterfly && m_binding <= BindingIronRing)
            c.checkedBinding = m_binding;
    }
    c.sizeEditable = m_working.sizeEditable == 1;
    return c;
}

std::optional<FieldError> AlbumTypeChooser::ChangeUnit(int unit, const AlbumSizeTexts& texts)
{
    return m_fields.ReadAndChangeUnit(unit, texts);
}

void AlbumTypeChooser::ChooseBinding(int32_t binding)
{
    m_binding = binding;
    // Changes the working copy alone; CreateBlankAlbum passes the flag on to the album's
    // m_separatePages.
    m_working.spreadEditAllowed = binding == BindingButterfly ? 0 : 1;
}

std::optional<FieldError> AlbumTypeChooser::ChooseDoublePages(const AlbumSizeTexts& texts)
{
    m_working.singlePage = 0;
    return m_fields.ReadAndMakeEven(texts);
}

void AlbumTypeChooser::ChooseSinglePage()
{
    m_working.singlePage = 1;
}

std::optional<FieldError> AlbumTypeChooser::CreateBlankAlbum(CFolvexDoc& document, const AlbumSizeTexts& texts)
{
    if (auto error = m_fields.Read(texts))
        return error;
    // The count may have been typed anew since double pages were chosen, so it is made even again:
    // 7 becomes 6.
    if (m_working.singlePage == 0)
        m_fields.MakeBasePagesEven();
    // Merged into a local type, so m_working keeps the values it was loaded with.
    tagALBUMTYPE type = m_working;
    m_fields.StoreInto(type);

    auto album = std::make_unique<CAlbumData>();
    album->m_pageWidth = type.pageWidth;
    album->m_pageHeight = type.pageHeight;
    album->m_reservedWidth = type.reservedWidth;
    album->m_reservedHeight = type.reservedHeight;
    album->m_softCoverAllowance = type.softCoverAllowance;
    album->m_hardCoverWidening = type.coverWidening;
    album->m_spineWidth = type.spineThickness;
    album->m_pageCount = type.basePageCount;
    // Pages may be deleted down to the type's own base page count.
    album->m_basePageCount = type.basePageCount;
    album->m_basePrice = static_cast<float>(type.basePrice);
    album->m_resolutionX = type.dpiX;
    album->m_resolutionY = type.dpiY;
    album->m_typeName = type.name;
    album->m_albumName = platform::Gbk("我的画册");
    album->m_separatePages = type.spreadEditAllowed;
    album->m_singlePage = type.singlePage;
    // The name of an unbound type overrides whatever binding was chosen.
    album->m_binding = IsUnboundTypeName(type.name) ? BindingNone : m_binding;
    // Follows the assignments above because the pages are made for the page count.
    album->ResetPages();

    // The document is touched only here, once the edits have been accepted and the album is
    // complete. The pointer is empty after the move.
    document.SetAlbum(std::move(album));
    document.m_state = CFolvexDoc::StateNewAlbum;
    document.SetTitle(QString::fromUtf8("无标题"));
    StoreStartupChoice();
    return std::nullopt;
}

void AlbumTypeChooser::StoreStartupChoice() const
{
    CEnvParam& env = Env();
    // The choice must be in the settings object before they are written, or the old one would be
    // stored.
    env.SetChooseAlbumTypeAtStart(m_startupChoice);
    env.WriteRegistrySettings(0, 0);
}
