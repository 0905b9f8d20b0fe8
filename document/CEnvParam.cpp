/*
 * Gives the program's one environment object its start values and answers questions about its
 * palettes, system record and picture renames. Env() builds the object in two steps:
 * initDefaults() sets the plain members and refills the palettes and gradient presets from the
 * constant tables, then makeCurrentStyle() adds the members that need an environment to exist.
 * ResetToConstructed() runs the same two steps on a used object, so both must work on old contents
 * as well as new. The system record has its own lock; the palettes and the rename map are read and
 * written here without one.
 */
#include "document/CEnvParam.h"

#include "document/CFontstyle.h"
#include "document/DatabaseConnection.h"
#include "platform/AppPaths.h"
#include "platform/BuiltOnce.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QPainter>

#include <algorithm>

VELMORA_IMPLEMENT_SERIAL(CEnvParam, 1, false)

namespace {

// An empty folder comes back as "/", the root, so a caller for whom empty has a meaning must test
// for it first.
QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The array size is fixed by the header's count: an entry too many doesn't compile, but a missing
// one does and becomes 0, which shows as black.
constexpr uint32_t kThemeRgb[CEnvParam::kThemeColorCount] = {
    0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646,
    0xF2F2F2, 0x7F7F7F, 0xDDD9C3, 0xC6D9F0, 0xDBE5F1, 0xF2DCDB, 0xEBF1DD, 0xE5E0EC, 0xDBEEF3, 0xFDEADA,
    0xD8D8D8, 0x595959, 0xC4BD97, 0x8DB3E2, 0xB8CCE4, 0xE5B9B7, 0xD7E3BC, 0xCCC1D9, 0xB7DDE8, 0xFBD5B5,
    0xBFBFBF, 0x3F3F3F, 0x938953, 0x548DD4, 0x95B3D7, 0xD99694, 0xC2D69B, 0xB2A2C7, 0x92CDDC, 0xFAC08F,
    0xA5A5A5, 0x262626, 0x494429, 0x17365D, 0x366092, 0x953734, 0x76923C, 0x5F497A, 0x31859B, 0xE36C09,
    0x7F7F7F, 0x0C0C0C, 0x1D1B10, 0x0F243E, 0x244061, 0x632423, 0x4F6128, 0x3F3151, 0x205867, 0x984806,
};

constexpr uint32_t kStandardRgb[CEnvParam::kStandardColorCount] = {
    0xC00000, 0xFF0000, 0xFFC000, 0xFFFF00, 0x92D050, 0x00B050, 0x00B0F0, 0x0070C0, 0x002060, 0x7030A0,
};

struct Stop {
    uint32_t rgb;
    float position;
};
struct PresetTable {
    // Refers to its stops without owning them. The arrays behind the lists live as long as
    // kGradientTable because they are part of its own braced initialiser; a copy of an entry
    // shares them.
    std::initializer_list<Stop> stops;
};

// Positions in each preset rise from 0.0 to 1.0, and fillGradientPresets() copies them in this
// order without sorting or checking. The index in this table is the index in m_gradientPresets.
const PresetTable kGradientTable[CEnvParam::kGradientPresetCount] = {
    {{{0x020082, 0.0f}, {0x69008E, 0.31f}, {0xC0005D, 0.67f}, {0xFB0005, 0.89f}, {0xFF7B00, 1.0f}}},
    {{{0x000000, 0.0f}, {0x040040, 0.21f}, {0x96083C, 0.75f}, {0xFEBB00, 1.0f}}},
    {{{0x000000, 0.0f}, {0x1117AA, 0.55f}, {0x8B3A94, 1.0f}}},
    {{{0x5E9EFF, 0.0f}, {0xFEEBFA, 1.0f}}},
    {{{0xD9E9F3, 0.0f}, {0x7690B9, 0.14f}, {0xFFFFFF, 0.52f}, {0x843734, 0.58f}, {0xBF524E, 0.71f},
      {0xEBD8D2, 0.94f}, {0x63362D, 1.0f}}},
    {{{0xFC9FCA, 0.0f}, {0xF8B049, 0.17f}, {0xFEE1EE, 0.63f}, {0xC80D4F, 0.69f}, {0xB43C83, 0.81f},
      {0xF6AD4B, 1.0f}}},
    {{{0x03D4A8, 0.0f}, {0x0CA5E4, 0.56f}, {0x007EDE, 0.81f}, {0x005DC0, 1.0f}}},
    {{{0xCBCCFF, 0.0f}, {0x9DCCFF, 0.17f}, {0x9A67FF, 0.37f}, {0xC996FF, 0.59f}, {0x9ACCFF, 0.82f},
      {0xCBCCFF, 1.0f}}},
    {{{0xFFF100, 0.0f}, {0xFF7000, 0.47f}, {0xFF1700, 0.65f}, {0x500808, 1.0f}}},
    {{{0x8488C4, 0.0f}, {0xD3DDFE, 0.53f}, {0xD2DCFC, 0.85f}, {0x97AC96, 1.0f}}},
    {{{0xDDEBCF, 0.0f}, {0x94B369, 0.54f}, {0x176C14, 1.0f}}},
    {{{0x3399FF, 0.0f}, {0x00CCCC, 0.17f}, {0x48B4E4, 0.31f}, {0x9899FE, 0.47f}, {0x2F6794, 0.61f},
      {0x3334CB, 0.71f}, {0x1070FD, 0.82f}, {0x096CD1, 0.9f}, {0x00669C, 1.0f}}},
    {{{0xFBEAC7, 0.0f}, {0xFEE6EF, 0.18f}, {0xFAC77D, 0.37f}, {0xFBAA7D, 0.6f}, {0xFBD39B, 0.82f},
      {0xFEE7F0, 1.0f}}},
    {{{0xFFEFD1, 0.0f}, {0xEEE8D0, 0.68f}, {0xD1C39F, 1.0f}}},
    {{{0xD6B19C, 0.0f}, {0xD49F6F, 0.29f}, {0xA8582B, 0.68f}, {0x673012, 1.0f}}},
    {{{0xA503AB, 0.0f}, {0x081AFA, 0.2f}, {0x1C8D48, 0.36f}, {0xFFFD00, 0.52f}, {0xED3A22, 0.75f},
      {0xA804A9, 1.0f}}},
    {{{0xFF3498, 0.0f}, {0xFF6732, 0.25f}, {0xFFFF00, 0.5f}, {0x35B972, 0.7f}, {0x3267FD, 1.0f}}},
    {{{0xE6DCAC, 0.0f}, {0xC7AC4C, 0.3f}, {0xE5D689, 0.45f}, {0xC7AD4D, 0.77f}, {0xE5DBAA, 1.0f}}},
    {{{0xFBE4AD, 0.0f}, {0xBE932C, 0.13f}, {0xFBE4AE, 0.63f}, {0x845F18, 0.69f}, {0xF8E1B5, 1.0f}}},
    {{{0x845700, 0.0f}, {0xFDA600, 0.14f}, {0x845700, 0.29f}, {0xF9A500, 0.44f}, {0x845700, 0.58f},
      {0xFEA700, 0.71f}, {0x845700, 0.87f}, {0xF9A500, 1.0f}}},
    {{{0xFCFCFC, 0.0f}, {0x222222, 0.16f}, {0xFCFCFC, 0.18f}, {0x646464, 0.41f}, {0xCCCCCC, 0.53f},
      {0xCCCCCC, 0.67f}, {0x292929, 0.75f}, {0xF9F9F9, 0.79f}, {0x818181, 1.0f}}},
    {{{0xCACACA, 0.0f}, {0x606060, 0.12f}, {0x606060, 0.2f}, {0xFFFFFF, 0.63f}, {0x2C2C2C, 0.7f},
      {0xE8E8E8, 1.0f}}},
    {{{0xFFFFFF, 0.0f}, {0x7D8496, 0.32f}, {0xE5E5E5, 0.47f}, {0x7E8596, 0.85f}, {0xE3E3E4, 1.0f}}},
    {{{0x000083, 0.0f}, {0x0046FE, 0.13f}, {0x000083, 0.28f}, {0x0046FE, 0.44f}, {0x000083, 0.58f},
      {0x0046FE, 0.72f}, {0x000083, 0.87f}, {0x0046FE, 1.0f}}},
};

// The one environment object: made on first use, after main() has set up
// the process, and destroyed at exit.
platform::BuiltOnce<CEnvParam> g_env;

} // namespace

CEnvParam::CEnvParam()
{
    initDefaults();
    makeCurrentStyle();
}

// Leaves m_pCurrentStyle null, and the calendar block with only its date set, until
// makeCurrentStyle() is called.
CEnvParam::CEnvParam(NoStyle)
{
    initDefaults();
}

// The style is the one raw pointer owned here. The document, view and service pointers belong to
// others and are not deleted.
CEnvParam::~CEnvParam()
{
    deleteCurrentStyle();
}

CEnvParam& Env()
{
    // The current style is made after the rest, as a new style reads the
    // default face name from the environment; no other thread sees the
    // object before it has its style.
    return g_env.Get([] { return new CEnvParam(CEnvParam::NoStyle{}); },
                     [](CEnvParam& env) { env.makeCurrentStyle(); });
}

// The old style must go first, as makeCurrentStyle() keeps one that exists, and the defaults must
// be back before the new style takes its face name from them. Pointers to the old style kept
// elsewhere are invalid afterwards.
void CEnvParam::ResetToConstructed()
{
    deleteCurrentStyle();
    initDefaults();
    makeCurrentStyle();
}

// Also runs on a used object, so lists are emptied and pointers cleared explicitly. It leaves
// m_pCurrentStyle alone, which is why ResetToConstructed() deletes the style itself.
void CEnvParam::initDefaults()
{
    // The date is set here because the calendar reset in makeCurrentStyle() covers everything but
    // the date.
    m_calendarParam.SetDateFromLocalTime();
    m_placedPage = -1;
    // The stored settings a damaged settings file falls back to; factors 5
    // and 6 are not among them.
    ResetDefaults();
    m_zoomFactors[5] = 4.5f;
    m_zoomFactors[6] = 5.0f;
    m_templateSet = 1;
    m_curvePoints.clear();
    m_curvePointMarks.clear();
    m_curveCursor = QPointF(0.0, 0.0);
    m_curveState = 0;
    m_progress.Reset();
    m_progress.keepGoing = false;
    m_fullScreenPreview = 0;
    m_undoAvailable = 0;
    m_redoAvailable = 0;
    m_showPageButtons = 1;
    m_outputRendering = 0;
    m_chooseAlbumTypeAtStart = 1;
    m_sendOrderByMail = 0;
    m_allowFlyPageEdit = 0;
    m_canvasArea = {};
    m_thumbPaneArea = {};
    m_interfaceStyle = 1;
    m_thumbSizeRate = 2.0f;
    m_thumbPaneShown = 1;
    m_addToSelection = 0;

    m_lastAlbumType = tagALBUMTYPE{};
    m_settingsRead = 0;
    m_pDocument = nullptr;
    m_pDocumentSettings = nullptr;
    m_pMainView = nullptr;
    m_pMainViewServices = nullptr;
    m_pLibraryServices = nullptr;
    m_pOnlineServices = nullptr;
    // Unlike the borrowed pointers above, this one is owned: on a used object the reset destroys
    // the connection.
    m_database.reset();

    m_defaultFaceName = platform::Gbk("宋体");
    m_styleChanged = 0;
    m_changeFlags.fill(0);
    m_formatDialogLive = 0;
    m_pageBackgroundChanged = 0;
    m_artShapeId = -1;
    m_lineSpacing = 0;
    m_textDirection = 0;
    m_rotateAll = 0;
    m_textMarginX = 0;
    m_textMarginY = 0;
    m_lineAlignments.clear();

    m_fixedDesignSize = 0;
    m_wrap = 0;
    m_formatCharacters = 1;
    m_styleMemo = 0;
    m_sameFace = 0;
    m_sameSize = 0;
    m_missingResources.clear();
    // Goes through the setter so that the write happens under the lock SystemInfo() takes.
    SetSystemInfo(tagSYSTEMINFO{});
    m_updateDate = "2012/06/08";
    m_programVersion = "1.6.0";
    m_dataVersionRead.clear();
    m_albumDataVersion = "1.5.7";
    m_updatePackVersion = 6;

    m_accountType = "0";
    m_pickedTemplate.clear();
    // The process's current folder at this moment; a later change of the current folder does not
    // move it.
    m_startFolder = withTrailingSlash(QDir::currentPath());
    m_programFolder = withTrailingSlash(platform::paths::InstallDataDir());
    // Empty when the folder can't be private: nothing is written there then.
    m_tempFolder = platform::paths::PrivateTempDir();
    // Without this test an empty path would turn into "/", and temporary files would be aimed at
    // the root folder.
    if (!m_tempFolder.isEmpty())
        m_tempFolder = withTrailingSlash(m_tempFolder);
    m_workingStoragePath.clear();
    m_reservedStrings.fill({});
    m_lastDocProperties.fill({});
    m_streamNames.clear();
    m_oldNames.clear();
    m_tempFiles.clear();

    fillPalettes();
    fillGradientPresets();
}

void CEnvParam::fillPalettes()
{
    m_lookBackground = ColorRefFromRgb(0xBCC7D8);
    m_pageBackground = ColorRefFromRgb(0xFFFFFF);
    for (int i = 0; i < kThemeColorCount; ++i)
        m_themeColors[i] = ColorRefFromRgb(kThemeRgb[i]);
    for (int i = 0; i < kStandardColorCount; ++i)
        m_standardColors[i] = ColorRefFromRgb(kStandardRgb[i]);
    // The count of 0 is what makes the recent palette empty; the white only gives the unused slots
    // a defined value.
    m_recentColors.fill(ColorRefFromRgb(0xFFFFFF));
    m_recentColorCount = 0;
}

void CEnvParam::fillGradientPresets()
{
    // Both lists are cleared before filling, otherwise ResetToConstructed() would append a second
    // set of stops to each preset.
    for (int i = 0; i < kGradientPresetCount; ++i) {
        GradientPreset& preset = m_gradientPresets[i];
        preset.colors.clear();
        preset.positions.clear();
        for (const Stop& stop : kGradientTable[i].stops) {
            // Presets hold ARGB, not the colour references of the palettes, so the table value
            // only gets an opaque alpha: 0x5E9EFF becomes 0xFF5E9EFF.
            preset.colors.push_back(0xFF000000u | stop.rgb);
            preset.positions.push_back(stop.position);
        }
    }
}

// An existing style is kept, so a second call makes no new one, but the calendar parameters are
// reset on each call.
void CEnvParam::makeCurrentStyle()
{
    if (!m_pCurrentStyle)
        m_pCurrentStyle = new CFontstyle();
    // The calendar block's area styles are styles too, made at the same point.
    ResetCalendarParams();
}

void CEnvParam::deleteCurrentStyle()
{
    // Deleting null is harmless; the pointer is cleared so that makeCurrentStyle() sees that a new
    // style is needed.
    delete m_pCurrentStyle;
    m_pCurrentStyle = nullptr;
}

// The pointer leads into this object's own arrays, so it follows later palette changes and must
// not outlive the object.
std::pair<const COLORREF*, int> CEnvParam::swatchColours(int kind) const
{
    switch (kind) {
    case 0:
        return {m_themeColors.data(), kThemeColorCount};
    case 1:
        return {m_standardColors.data(), kStandardColorCount};
    case 2:
        // The count is a public member, so it is held to the array's size: 14 gives 10 and -1
        // gives 0.
        return {m_recentColors.data(), std::clamp(m_recentColorCount, 0, kRecentColorCount)};
    default:
        return {nullptr, 0};
    }
}

int CEnvParam::ColorSwatchCount(int kind) const
{
    return swatchColours(kind).second;
}

// A bad size or a null list returns 0 with the list untouched. An unknown kind, or a recent
// palette with no colours yet, also returns 0 but leaves the list empty.
int CEnvParam::MakeColorSwatchImages(QList<QImage>* images, int kind, int width, int height) const
{
    if (width <= 0 || height <= 0 || !images)
        return 0;
    images->clear();

    const auto [colors, count] = swatchColours(kind);
    if (count == 0)
        return 0;

    QImage bitmap(width, height, QImage::Format_ARGB32);
    bitmap.fill(QColor::fromRgba(0x00FFFFFF));
    // Starts 2 pixels in and stops 4 short of the right and bottom edges: a 20 by 20 picture gets
    // a 14 by 14 swatch, with the rest transparent.
    const QRectF swatch(2, 2, width - 6, height - 6);
    QPen pen(QColor::fromRgba(0xFFC5C5C5));
    pen.setWidthF(1.0);
    for (int i = 0; i < count; ++i) {
        {
            // The inner block ends the painter, and so completes its drawing, before the picture
            // is copied.
            QPainter painter(&bitmap);
            painter.fillRect(swatch, QColor::fromRgba(ColorRefToArgb(colors[i])));
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(swatch);
        }
        // Each swatch is drawn over the previous one in the same picture.
        images->append(bitmap.copy());
    }
    return 1;
}

tagSYSTEMINFO CEnvParam::SystemInfo() const
{
    // Held until the return value has been copied, so a reader never gets a half-written record.
    const std::lock_guard lock(m_systemInfoLock);
    return m_systemInfo;
}

void CEnvParam::SetSystemInfo(const tagSYSTEMINFO& info)
{
    const std::lock_guard lock(m_systemInfoLock);
    m_systemInfo = info;
}

// A stream name occurs once here: adding it again replaces its old name. After
// CheckAndAddStreamName("a"), AddImageRename("b", "x") gives the stream names a, b and the old
// names "", x.
void CEnvParam::AddImageRename(const std::string& streamName, const std::string& oldName)
{
    const auto it = std::find(m_streamNames.begin(), m_streamNames.end(), streamName);
    if (it != m_streamNames.end()) {
        const size_t i = size_t(it - m_streamNames.begin());
        // The name may have been placed by CheckAndAddStreamName(), which leaves the old names
        // shorter; the slots added here are empty.
        if (m_oldNames.size() < i + 1)
            m_oldNames.resize(i + 1);
        m_oldNames[i] = oldName;
        return;
    }
    m_streamNames.push_back(streamName);
    // Keep the old names parallel even when the stream names also hold
    // entries placed by CheckAndAddStreamName.
    m_oldNames.resize(m_streamNames.size());
    m_oldNames.back() = oldName;
}

std::string CEnvParam::FindImageRename(const std::string& oldName) const
{
    // The gaps left by placed stream names are empty, and must not be found.
    if (oldName.empty())
        return {};
    // The first match wins when two streams share an old name. An empty result means not found.
    for (size_t i = 0; i < m_oldNames.size(); ++i) {
        if (m_oldNames[i] == oldName)
            return i < m_streamNames.size() ? m_streamNames[i] : std::string();
    }
    return {};
}

int CEnvParam::CheckAndAddStreamName(const std::string& name)
{
    if (name.empty())
        return 0;
    if (std::find(m_streamNames.begin(), m_streamNames.end(), name) != m_streamNames.end())
        return 1;
    // m_oldNames is not extended here; AddImageRename() catches up when it next runs.
    m_streamNames.push_back(name);
    return 0;
}
