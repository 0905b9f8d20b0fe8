#pragma once

#include <QString>

#include <memory>

class CBlockImage;
class CRendImage;

namespace platform {
class NamedStorage;
}

// Saving one element to a file: its effect (the element rendered, as PNG),
// a picture group as a combined-picture file (".blk") with its pictures
// inside, or a photo's own picture copied out unchanged. Each works on a
// copy of the element made on the user-interface thread, so it may run on a
// worker. Every failure is told with its path (ShowMessage).
class ElementSave {
public:
    static constexpr char kFormatId[] = "110000AA-FF00-FF00-F000-100000006677";
    static constexpr char kVersion[] = "Ver1";

    enum class [[nodiscard]] Result { Written, Nothing, Failed };

    // The element rendered afresh at scale output pixels per page unit, as
    // PNG whatever the name's extension.
    static Result SaveEffect(CRendImage& copy, double scale, const QString& path);
    // The ".blk" file of a picture group: the chosen name with its suffix
    // replaced (only in its last component), or ".blk" added.
    static Result SaveGroup(const CBlockImage& group, const platform::NamedStorage* storage, const QString& path);
    static QString GroupFileName(const QString& path);
    // A photo's source picture: its file, or its working-storage stream
    // byte for byte. Nothing for other sources.
    static Result SaveSource(const CRendImage& element, const platform::NamedStorage* storage,
                             const QString& programFolder, const QString& path);
};
