#include "document/ShadowUnit.h"

#include "document/CEnvParam.h"
#include "platform/Gbk.h"

#include <QFont>
#include <QFontMetricsF>

#include <map>
#include <mutex>
#include <string>

namespace {
// Cell height of a new style's font (LOGFONT height 20).
constexpr int kDefaultFontHeight = 20;
} // namespace

float ShadowUnitHeight()
{
    // The art font's line layout serves this once it exists; until then the
    // line height of "A" in the default face is measured directly. The
    // default face can change (the format toolbar's face box), so each face
    // is measured once.
    static std::mutex mutex;
    static std::map<std::string, float> heights;
    const std::string face = Env().m_defaultFaceName;
    std::lock_guard lock(mutex);
    auto it = heights.find(face);
    if (it == heights.end()) {
        QFont font(platform::FromGbk(face));
        font.setPixelSize(kDefaultFontHeight);
        const qreal measured = QFontMetricsF(font).height();
        it = heights.emplace(face, measured > 0 ? float(measured) : float(kDefaultFontHeight)).first;
    }
    return it->second;
}
