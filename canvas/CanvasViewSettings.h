#pragma once

#include "document/CEnvParam.h"
#include "geometry/GeometryHelpers.h"

#include <array>
#include <cstdint>

// What a canvas's placement and rendering read of the window's settings.
// The window writes them on the user-interface thread (every paint, resize,
// zoom, style change), so a canvas on a worker gets a copy, taken on that
// thread before the worker starts; the window's own canvas reads them as
// they are now.
struct CanvasViewSettings {
    std::array<float, CEnvParam::kZoomFactorCount> zoomFactors{};
    float dpiX = 96.0f;
    float dpiY = 96.0f;
    IntRect canvasArea;
    int32_t useRuler = 0;
    int32_t interfaceStyle = 0;
    int32_t showPageButtons = 0;
    int32_t allowFlyPageEdit = 0;

    // On the user-interface thread.
    static CanvasViewSettings FromEnv()
    {
        const CEnvParam& env = Env();
        CanvasViewSettings s;
        s.zoomFactors = env.m_zoomFactors;
        s.dpiX = env.m_screenDpiX;
        s.dpiY = env.m_screenDpiY;
        s.canvasArea = env.m_canvasArea;
        s.useRuler = env.m_useRuler;
        s.interfaceStyle = env.m_interfaceStyle;
        s.showPageButtons = env.m_showPageButtons;
        s.allowFlyPageEdit = env.m_allowFlyPageEdit;
        return s;
    }
};
