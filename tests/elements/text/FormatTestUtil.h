#pragma once

#include "ArchiveBytes.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CanvasServices.h"
#include "document/MainViewServices.h"
#include "elements/text/tagCARETINFO.h"

#include <QCoreApplication>
#include <QObject>

#include <string>
#include <utility>
#include <vector>

namespace formattest {

// The main view and its canvas as the format controls see them: the
// selected element, the caret, the glyph-editing switch; every message 1129
// is recorded (posted ones only when the event loop delivers them) with the
// style-changed marker and the live flag it found.
class FakeView : public MainViewServices, public CanvasServices {
public:
    struct Apply {
        int shapeId;
        int mode;
        bool sent;
        bool liveFlag;
    };
    CRendImage* selected = nullptr;
    tagCARETINFO caret;
    bool glyphEditing = true;
    int fontMorphs = 0;
    std::vector<Apply> applied;
    int fillEffectsRuns = 0;
    int toolMode = 0;
    std::vector<int> commands; // sent to the canvas
    QObject context;

    FakeView() { Env().m_pMainViewServices = this; }
    ~FakeView() override
    {
        if (Env().m_pMainViewServices == this)
            Env().m_pMainViewServices = nullptr;
    }

    std::vector<Apply> Deliver()
    {
        QCoreApplication::processEvents();
        return std::exchange(applied, {});
    }

    CanvasServices* Canvas() override { return this; }
    void PostApplyCurrentStyle(int shapeId, int mode) override
    {
        // Dropped when the view goes before the event loop delivers it.
        QMetaObject::invokeMethod(
            &context,
            [this, shapeId, mode] {
                applied.push_back({shapeId, mode, false, Env().m_formatDialogLive != 0});
            },
            Qt::QueuedConnection);
    }
    void SendApplyCurrentStyle(int shapeId, int mode) override
    {
        applied.push_back({shapeId, mode, true, Env().m_formatDialogLive != 0});
    }
    void UpdateFormatToolbar(int) override {}
    void RunFillEffects() override { ++fillEffectsRuns; }
    void ColorMenuClosed(int, unsigned) override {}
    void PageBackgroundChanged() override {}
    void PostTemplatesOfSample() override {}
    void StoreCanvasPage() override {}

    CRendImage* GetSelectedElement() override { return selected; }
    int GetSelectedType() override { return -1; }
    int SelectedIndex() const override { return selected ? 0 : -1; }
    int ElementCount() const override { return selected ? 1 : 0; }
    void GetTextEditState(tagCARETINFO& out) override { out = caret; }
    void RenderPage() override {}
    QImage RenderPageBitmap(int) override { return {}; }
    int ToolMode() const override { return toolMode; }
    void SetToolMode(int mode) override { toolMode = mode; }
    bool GlyphEditing() const override { return glyphEditing; }
    void SetGlyphEditing(bool on) override { glyphEditing = on; }
    void OnInvertClip() override {}
    void FlipHorizontal() override {}
    void FlipVertical() override {}
    void Rotate90() override {}
    void OnFontMorph() override { ++fontMorphs; }
    void ExecuteCommand(int id) override { commands.push_back(id); }
    bool UsesResource(const std::string&) const override { return false; }
    bool SavePageAsTemplate(const QString&) override { return false; }
};

// A style's stored record, to compare styles byte for byte.
inline QByteArray StyleBytes(const CFontstyle& s)
{
    return velmora::test::WrittenBytes([&s](platform::ArchiveWriter& w) { s.WriteRecord(w); });
}

// The change flags that are set, in order.
inline std::vector<int> SetFlags()
{
    std::vector<int> out;
    for (int i = 0; i < kChangeFlagCount; ++i) {
        if (Env().m_changeFlags[std::size_t(i)])
            out.push_back(i);
    }
    return out;
}

} // namespace formattest
