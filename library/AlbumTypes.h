#pragma once

#include "document/tagALBUMTYPE.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// An ordered list of album types: the order of the file or of the built-in
// list. The order the chooser offers them in is each type's displayOrder.
using AlbumTypeList = std::vector<tagALBUMTYPE>;

// Binding codes of album types and albums.
enum BindingCode : int32_t {
    BindingButterfly = 1, // cover uses the cover widening
    BindingHardShell = 2, // cover uses the cover widening
    BindingPerfect = 3,   // cover uses the soft cover allowance
    BindingIronRing = 4,  // cover uses the soft cover allowance
    BindingNone = 6,      // calendar or poster: no spine, no allowance
    BindingOther = 7,     // offered by the type editor only
};

// The name a binding is shown with ("蝴蝶精装" ...); empty for codes without one.
QString BindingName(int32_t binding);

// Empties the list and appends the eight built-in types in their order.
void FillDefaultAlbumTypes(AlbumTypeList& list);

// The chooser's custom entry "自定义画册", offered after displayOrder - 1.
tagALBUMTYPE MakeCustomAlbumType(int32_t displayOrder);

// True when the type name names a calendar ("台历") or a poster ("海报"):
// a new blank album of it has no binding.
[[nodiscard]] bool IsUnboundTypeName(const std::string& gbkName);

// The folder name of a template set under the template folders: "风格模板1"
// .. "风格模板10" for set codes 2..11, else the type name. The result is one
// safe path component (GBK).
std::string GetTemplateSetName(int setCode, const std::string& gbkTypeName);

// A type name reduced to one path component: separators become '_', and a
// name that is empty, "." or ".." becomes "_". Works on whole GBK characters,
// so the second byte of a double-byte character is never taken for '\'.
std::string SafeFolderName(const std::string& gbkName);
