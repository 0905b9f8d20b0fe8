#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

class CFontstyle;

// The file behind the character clipboard and character drags: the copied
// characters as one archive string (GBK, lines joined by CR LF) and then
// their styles as an object array, one per byte. Other programs receive
// only its path as text.
class CharacterClipboard {
public:
    // "~artfont_for_pasted_file.~tmp" in the private temporary folder; empty
    // when that folder cannot be had.
    static QString FilePath();
    // Written to a temporary sibling and renamed over the file; false when
    // it could not be written (the old file then stays).
    [[nodiscard]] static bool Write(const QString& path, const std::string& text,
                      const std::vector<std::unique_ptr<CFontstyle>>& styles);
    // False for a missing or damaged file.
    [[nodiscard]] static bool Read(const QString& path, std::string& text, std::vector<std::unique_ptr<CFontstyle>>& styles);
};
