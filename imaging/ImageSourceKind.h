#pragma once

#include <cstdint>

// Where the picture of a reference lives.
enum ImageSourceKind : int32_t {
    kImageFromFile = 1,       // a file path (library pictures relative to the program folder)
    kImageFromStorage = 2,    // a stream of the document's working storage
    kImageFromResource = 3,   // a bitmap resource of the program
    kImageBuiltInTexture = 4, // a built-in texture of "texture.pak"
};
