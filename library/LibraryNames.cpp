/*
 * Judges names by their text alone, without asking the file system.
 */
#include "library/LibraryNames.h"

namespace library_names {

bool IsRelativeBelow(std::string_view name)
{
    if (name.empty())
        return true;
    if (name.find('\0') != std::string_view::npos)
        return false;
    if (name.front() == '/' || name.front() == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':')
        return false;
    size_t start = 0;
    // The bound is inclusive, so a name ending in a separator yields one last empty part, which is
    // accepted. "a\..\b" splits into "a", ".." and "b" and fails at the second, while "a..b" is a
    // single part and passes.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == ".." || part == ".")
            return false;
        start = end + 1;
    }
    return true;
}

bool IsOneComponent(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
            return false;
    }
    return true;
}

} // namespace library_names
