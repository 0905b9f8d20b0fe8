#pragma once

#include <QString>

#include <string>

namespace platform {
class NamedStorage;
}

// The built-in textures ship in "texture.pak" (int32 count, then per texture
// its number as decimal text and the picture as a blob). They are imported
// whole into the working storage the first time one is used.

inline constexpr char kTexturePackFileName[] = "texture.pak";

// "texture_resource<number>", the stream a texture is imported as.
std::string TextureStreamName(int number);

// Imports every texture of the pack. A pack that cannot be opened imports
// nothing (false, no message); a damaged pack, or a texture the storage does
// not take, keeps what was imported and says so (false).
[[nodiscard]] bool ImportTexturePack(platform::NamedStorage& storage, const QString& packPath);
