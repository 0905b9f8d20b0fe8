#include "document/ShadowUnit.h"

#include "document/CEnvParam.h"
#include "platform/Gbk.h"

#include <QFont>
#include <QFontMetricsF>

#include <mutex>

namespace {
// Cell height of a new style's font (LOGFONT height 20).
constexpr int kDefaultFontHeight = 20;
} // namespace

float ShadowUnitHeight()
{
    // The art font's line layout serves this once it exists; until then the
    // line height of "A" in the default face is measured directly. The face
    // does not change during a run, so one measurement serves all threads.
    static std::once_flag once;
    static float height = kDefaultFontHeight;
    std::call_once(once, [] {
        QFont font(platform::FromGbk(Env().m_defaultFaceName));
        font.setPixelSize(kDefaultFontHeight);
        // The height of a laid-out line holding "A".
        const qreal measured = QFontMetricsF(font).height();
        if (measured > 0)
            height = float(measured);
    });
    return height;
}
