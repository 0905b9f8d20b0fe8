/*
 * Copies an album's properties into display texts and a few editable values, and writes the edited
 * ones back. The constructor takes a snapshot, so later changes to the album don't show here.
 * ChooseBinding alters just that copy; Accept checks the typed resolution and puts it into the
 * album it is given, while the binding and the spread-edit flag reach an album through ApplyTo.
 */
#include "library/AlbumInformation.h"

#include "document/CAlbumData.h"
#include "library/AlbumTypes.h"
#include "platform/Gbk.h"

// The butterfly test reads the member m_typeName, so that must stay declared before
// m_butterflyEnabled.
AlbumInformation::AlbumInformation(const CAlbumData& album)
    : m_typeName(platform::FromGbk(album.m_typeName)), m_albumName(platform::FromGbk(album.m_albumName)),
      m_sizeText(QString::asprintf("%6.2f X %6.2f", double(album.m_pageWidth), double(album.m_pageHeight))),
      m_pageCountText(QString::number(album.m_pageCount)),
      m_butterflyEnabled(m_typeName != QString::fromUtf8("12寸横装相册")), m_binding(album.m_binding),
      m_spreadEdit(album.m_separatePages), m_resolution(album.m_resolutionX)
{
}

int AlbumInformation::CheckedBinding() const
{
    return m_binding >= BindingButterfly && m_binding <= BindingIronRing ? m_binding : 0;
}

QString AlbumInformation::ResolutionText() const
{
    return dialog_numbers::FormatReal(m_resolution);
}

std::optional<FieldError> AlbumInformation::Accept(const QString& resolutionText, CAlbumData& album)
{
    // The original took any number here; a resolution of 0 or below makes
    // every page size in pixels meaningless, so the type editors' range holds.
    float resolution = m_resolution;
    if (auto error = dialog_numbers::ReadReal(resolutionText, kResolutionEdit, AlbumSizeFields::kMinDpi,
                                              AlbumSizeFields::kMaxDpi, resolution))
        return error;
    m_resolution = resolution;
    album.m_resolutionX = resolution;
    album.m_resolutionY = resolution;
    // Worked out from the binding held at this moment, so a ChooseBinding made after Accept leaves
    // the flag as it was.
    m_spreadEdit = m_binding == BindingButterfly ? 0 : 1;
    return std::nullopt;
}

void AlbumInformation::ApplyTo(CAlbumData& album) const
{
    album.m_separatePages = m_spreadEdit;
    album.m_binding = m_binding;
    album.m_resolutionX = m_resolution;
    album.m_resolutionY = m_resolution;
}
