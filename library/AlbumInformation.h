#pragma once

#include "library/AlbumSizeFields.h"

#include <QString>

#include <cstdint>
#include <optional>

class CAlbumData;

// The logic of the album information dialog (476, "修改画册信息"): the
// album's type, name, size and page count, and the binding and resolution
// the user may change.
class AlbumInformation {
public:
    static constexpr int kResolutionEdit = 990;

    explicit AlbumInformation(const CAlbumData& album);

    QString TypeName() const { return m_typeName; }
    QString AlbumName() const { return m_albumName; }
    // "%6.2f X %6.2f" in millimetres.
    QString SizeText() const { return m_sizeText; }
    QString PageCountText() const { return m_pageCountText; }
    // The landscape 12-inch album can't take butterfly binding.
    [[nodiscard]] bool ButterflyEnabled() const { return m_butterflyEnabled; }
    // 1..4: the radio of the binding; 0 none.
    int CheckedBinding() const;
    QString ResolutionText() const;

    void ChooseBinding(int32_t binding) { m_binding = binding; }

    // OK: the resolution of the edit (10..3000 DPI) becomes both of the
    // album's DPI values, and the spread-edit flag follows the binding. An
    // edit that is no number of the range keeps the dialog open.
    std::optional<FieldError> Accept(const QString& resolutionText, CAlbumData& album);

    int32_t Binding() const { return m_binding; }
    int32_t SpreadEditAllowed() const { return m_spreadEdit; }
    float Resolution() const { return m_resolution; }

    // What the main view sets after OK: spread-edit flag, binding and both DPI values.
    void ApplyTo(CAlbumData& album) const;

private:
    QString m_typeName, m_albumName, m_sizeText, m_pageCountText;
    bool m_butterflyEnabled = true;
    int32_t m_binding = 1;
    int32_t m_spreadEdit = 0;
    float m_resolution = 300;
};
