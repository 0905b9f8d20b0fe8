/*
 * Supplies the three spacing lists, each built on first use, and finds the entry for a value by
 * exact match.
 */
#include "elements/text/SpacingPresets.h"

namespace spacing {

const std::vector<SpacingPreset>& CharacterSpacing()
{
    static const std::vector<SpacingPreset> list = {
        {"很紧", 50}, {"紧密", 80}, {"常规", 100}, {"稀松", 200}, {"很松", 300}, {"自定义", -1},
    };
    return list;
}

const std::vector<SpacingPreset>& LineSpacing()
{
    static const std::vector<SpacingPreset> list = {
        {"单倍行距", 100},
        {"1.5倍行距", 150},
        {"2倍行距", 200},
        {"多倍行距", -1},
    };
    return list;
}

const std::vector<SpacingPreset>& Gaps()
{
    static const std::vector<SpacingPreset> list = {
        {"很小", 20}, {"较小", 50}, {"普通", 100}, {"较大", 200}, {"很大", 300}, {"自定义", -1},
    };
    return list;
}

int PresetIndex(const std::vector<SpacingPreset>& list, int value)
{
    // Stops before the last entry, which is the fallback: in CharacterSpacing 200 gives 3, while
    // 120 or -1 gives 5. An empty list gives -1.
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i].value == value)
            return int(i);
    return int(list.size()) - 1;
}

} // namespace spacing
