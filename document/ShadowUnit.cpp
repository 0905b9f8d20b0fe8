#include "document/ShadowUnit.h"

#include "document/CEnvParam.h"
#include "platform/Gbk.h"

#include <QFont>
#include <QFontMetricsF>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace {
// Cell height of a new style's font (LOGFONT height 20).
constexpr int kDefaultFontHeight = 20;

std::atomic<ShadowUnitMeasure> g_measure{nullptr};

// Measured heights per default face. Reached through a function so that a
// layer installing its measure from a static initialiser finds it built.
struct Heights {
    std::mutex mutex;
    std::map<std::string, float> byFace;
};
Heights& heights()
{
    static Heights h;
    return h;
}

float measureWithoutLayout(const std::string& face)
{
    QFont font(platform::FromGbk(face));
    font.setPixelSize(kDefaultFontHeight);
    return float(QFontMetricsF(font).height());
}
} // namespace

void SetShadowUnitMeasure(ShadowUnitMeasure measure)
{
    g_measure = measure;
    Heights& h = heights();
    std::lock_guard lock(h.mutex);
    h.byFace.clear();
}

float ShadowUnitHeight()
{
    // The default face can change (the format toolbar's face box), so each
    // face is measured once.
    const std::string face = Env().m_defaultFaceName;
    Heights& h = heights();
    {
        std::lock_guard lock(h.mutex);
        if (auto it = h.byFace.find(face); it != h.byFace.end())
            return it->second;
    }
    const ShadowUnitMeasure measure = g_measure;
    float measured = measure ? measure() : measureWithoutLayout(face);
    // Offsets are divided by the unit: it must never be zero.
    if (!(measured > 0) || !std::isfinite(measured))
        measured = float(kDefaultFontHeight);
    std::lock_guard lock(h.mutex);
    return h.byFace.emplace(face, measured).first->second;
}
