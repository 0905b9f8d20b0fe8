#pragma once

#include <cstdint>
#include <string>

// One album type: page size, resolution, cover allowances, binding and the
// chooser's flags. Lengths in millimetres; strings are GBK bytes. Copied by
// member assignment (the three strings by value).
struct tagALBUMTYPE {
    float pageWidth = 0.0f;
    float pageHeight = 0.0f;
    int32_t reservedWidth = 0;
    int32_t reservedHeight = 0;
    int32_t softCoverAllowance = 0;
    int32_t coverWidening = 0;
    int32_t spineThickness = 0;
    int32_t basePageCount = 0;
    int32_t basePrice = 0;
    float dpiX = 0.0f;
    float dpiY = 0.0f;
    int32_t category = 0;
    std::string name;
    std::string description;
    std::string iconFile;
    int32_t spreadEditAllowed = 0;
    int32_t singlePage = 0;
    int32_t binding = 0;
    int32_t displayOrder = 0;
    int32_t bindingChangeable = 0;
    int32_t butterflyAllowed = 0;
    int32_t sizeEditable = 0;
    int32_t builtIn = 0;
    int32_t notInStoredFile = 0;
};
