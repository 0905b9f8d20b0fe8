#pragma once

#include "document/CalendarParam.h"
#include "imaging/ColorHelpers.h"
#include "imaging/GradientPreset.h"
#include "document/StyleChangeFlags.h"
#include "document/tagALBUMTYPE.h"
#include "document/tagRESPARAM.h"
#include "document/tagSYSTEMINFO.h"
#include "geometry/GeometryHelpers.h"
#include "platform/LockedString.h"
#include "platform/ProgressState.h"
#include "platform/Serializable.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class CFontstyle;
class CFolvexDoc;
class CFolvexView;
class DatabaseConnection;
class DocumentSettingsSource;
class LibraryServices;
class MainViewServices;
class OnlineServices;

// The program's one environment object: settings, folders, palettes, the
// current format, the progress fields that workers share with their dialogs,
// and the current document and view. Reached through Env(); members are
// public to read. Each part has one owner that writes it directly
// (cmake/EnvOwners.txt); everyone else writes through the named functions.
//
// Text that goes into documents and settings files (face names, account
// fields, remembered folders in their stored form) is GBK bytes; folders the
// program works in are local paths ending with '/'.
class CEnvParam : public platform::Serializable {
    VELMORA_DECLARE_SERIAL(CEnvParam)

public:
    static constexpr int kZoomFactorCount = 7;
    static constexpr int kThemeColorCount = 60;
    static constexpr int kStandardColorCount = 10;
    static constexpr int kRecentColorCount = 10;
    static constexpr int kGradientPresetCount = 24;
    static constexpr int kFolderCount = 7;
    static constexpr int kDocPropertyCount = 7;

    // Every default below; the current style is a new default CFontstyle.
    CEnvParam();
    ~CEnvParam() override;
    CEnvParam(const CEnvParam&) = delete;
    CEnvParam& operator=(const CEnvParam&) = delete;

    // Puts every member back to its constructor default, as if the object
    // were new (tests; the program never calls it).
    void ResetToConstructed();

    // Swatch pictures of a palette for the colour galleries: kind 0 the theme
    // colours, 1 the standard colours, 2 the recent colours. Returns 1 when
    // the list was filled.
    [[nodiscard]] int MakeColorSwatchImages(QList<QImage>* images, int kind, int width, int height) const;
    // How many swatches MakeColorSwatchImages draws of the kind (0 for none).
    int ColorSwatchCount(int kind) const;

    // Picture rename map of the environment. A read keeps its own map in its
    // context (platform::ReadContext, reached through its archive), so that
    // one read's renames never reach another read.
    tagSYSTEMINFO SystemInfo() const; // a copy, on any thread
    void SetSystemInfo(const tagSYSTEMINFO& info);
    void AddImageRename(const std::string& streamName, const std::string& oldName);
    std::string FindImageRename(const std::string& oldName) const;
    // 1 when the name is already among the stream names, else adds it and
    // returns 0; an empty name returns 0 and is not added.
    int CheckAndAddStreamName(const std::string& name);

    // --- Settings persistence: "envparam.env" in the user's config folder and
    // the values under the settings key.
    static constexpr const char* kSettingsKey = "DIVezarede\\VelmoraRecord";
    static constexpr const char* kPathKey = "Velmora\\path";
    // Where the settings file is written; readers also look in the program folder.
    static QString SettingsFilePath();
    // Settings file, then calendar parameters, then the settings key; always 1.
    int LoadAtStartup();
    // The program folder from the PATH value, then "envparam.env": 1 when the
    // file was read; a damaged file is moved aside and the defaults are used.
    [[nodiscard]] int LoadSettingsFile();
    // Writes the view values of the settings key and "envparam.env" (through
    // a temporary sibling); 1 when the file was written.
    [[nodiscard]] int SaveSettings();
    void WriteRegistrySettings(int styleFlag, int packFlag);
    // The persisted members back to their defaults (folders left alone).
    void ResetDefaults();

    // The settings record ("envparam.env" holds it without a class header).
    void WriteRecord(platform::ArchiveWriter& ar) const override;
    void ReadRecord(platform::ArchiveReader& ar, int schema) override;

    // --- Writes from outside the owner of a part (cmake/EnvOwners.txt) go
    // through these; the owner writes its members directly.

    // Settings.
    void ToggleGrid();
    void ToggleRuler();
    void SetChooseAlbumTypeAtStart(int32_t choice);
    void SetPickedTemplate(const std::string& name);

    // The current format.
    void SetArtShapeId(int32_t id);
    void SetStyleChanged(bool changed);
    void SetStyleMemo(int32_t memo);
    void SetDefaultFaceName(const std::string& faceName);
    void ClearChangeFlags();
    void MarkChange(StyleChangeFlag flag);
    // The first count calendar parameters count as changed.
    void MarkCalendarParamsChanged(int count);
    // A format control chose a new page fill: the canvas takes it at its next
    // paint (TakePageBackgroundChoice).
    void ChoosePageBackground(COLORREF colour);
    // True once per choice; the choice is then used up.
    [[nodiscard]] bool TakePageBackgroundChoice();
    // The fill colour of the page shown, for the colour controls.
    void ShowPageBackground(COLORREF colour);
    void ToggleFixedDesignSize();
    void ToggleTextDirection();
    // The calendar's vertical month letters follow when calendarToo.
    void ToggleRotateAll(bool calendarToo);
    void ToggleWrap();

    // The canvas view state.
    void ClearCurve();
    void SetThumbPaneShown(bool shown);
    void ToggleThumbPane();
    void SetSinglePageArrangement(bool twoPages);
    void ToggleSinglePageArrangement();
    void SetAddToSelection(int32_t flag);
    void SetWindowAreas(const IntRect& canvas, const IntRect& thumbPane);
    void SetUndoAvailable(bool available);
    void SetRedoAvailable(bool available);
    // Returns whether the preview is now full screen.
    bool ToggleFullScreenPreview();

    // The service bundle. The Forget functions clear a pointer only when it
    // is still the one given, so a late destructor never drops a newer one.
    void SetDocument(CFolvexDoc* document);
    void ForgetDocument(const CFolvexDoc* document);
    void SetMainView(CFolvexView* view);
    void ForgetMainView(const CFolvexView* view);
    void SetMainViewServices(MainViewServices* services);
    void ForgetMainViewServices(const MainViewServices* services);
    void SetLibraryServices(LibraryServices* services);
    void SetOnlineServices(OnlineServices* services);
    void CloseDatabase();

    // What the current document's reads and writes keep.
    void SetChangedSinceAutosave(bool changed);
    void SetDataVersionRead(const std::string& version);

    // --- General settings and view state
    int32_t m_settingsMarker;  // persisted; always 1
    int32_t m_renderQuality;   // persisted; 1 high, 2 medium, 3 low
    int32_t m_gridStep;        // persisted; canvas grid spacing in pixels
    int32_t m_undoDepth;       // undo steps kept per page for this run
    int32_t m_undoCount;       // persisted; takes effect at the next start
    int32_t m_nudgeStep;       // persisted; arrow-key move in pixels
    int32_t m_currentPageSlot; // copy of the document's current slot
    int32_t m_placedPage;      // the page slot the canvas placed last
    int32_t m_pageTurnSpeed;   // persisted; 5..30
    // Factor of each canvas zoom index (1 whole view ... 6 custom; 0 unused).
    std::array<float, kZoomFactorCount> m_zoomFactors{};
    // Written by the window on every paint, read by workers rendering
    // pictures and thumbnails.
    std::atomic<float> m_screenDpiX;
    std::atomic<float> m_screenDpiY;
    int32_t m_changedSinceAutosave;
    int32_t m_templateSet; // persisted; 0 all, 1 standard, 2..11 a style set
    std::vector<QPointF> m_curvePoints;
    std::vector<uint32_t> m_curvePointMarks;
    QPointF m_curveCursor;
    int32_t m_curveState;
    int32_t m_useRuler;       // persisted
    int32_t m_useGrid;        // persisted
    int32_t m_autoUseAccount; // persisted

    // Progress protocol between one worker and its modal dialog: position
    // 0..200, worker running, keep going, status text, bytes done and total,
    // and the failed flag: the dialog's job ended by an error. Record readers
    // and writers mark their own work's context (ar.Context()) instead.
    platform::ProgressState m_progress;
    std::atomic<bool>& m_loadFailed = m_progress.failed;

    int32_t m_fullScreenPreview;
    int32_t m_undoAvailable;
    int32_t m_redoAvailable;
    int32_t m_showPageButtons; // registry SHOWPAGEBUTTON
    int32_t m_reservedSetting; // persisted; unused
    // Not 0 while some thread renders pages for export, print or upload
    // (OutputRenderingScope; a render asks its own thread's scope).
    std::atomic<int32_t> m_outputRendering{0};
    int32_t m_chooseAlbumTypeAtStart; // registry STARTSELECTALBUM
    int32_t m_sendOrderByMail;        // persisted
    int32_t m_allowFlyPageEdit;       // persisted
    IntRect m_canvasArea;
    IntRect m_thumbPaneArea;
    int32_t m_thumbListAtTop; // registry LAYOUTMODE
    int32_t m_singlePageArrangement;
    int32_t m_interfaceStyle; // registry INTERFACESTYLE; 1 ribbon, 0 skinned
    float m_thumbSizeRate;    // registry IMAGELISTRATE; 1.0..3.0
    int32_t m_thumbPaneShown;
    int32_t m_addToSelection;

    // --- Last album type and current objects
    tagALBUMTYPE m_lastAlbumType; // partly persisted
    int32_t m_settingsRead;       // 1 once "envparam.env" was read
    CFolvexDoc* m_pDocument;
    // The same document, as what the settings save takes from it.
    DocumentSettingsSource* m_pDocumentSettings;
    CFolvexView* m_pMainView;
    // What the model uses of its neighbours, set by them at start-up (tests
    // set doubles): the main view (and through it the canvas), the library
    // and the online service.
    MainViewServices* m_pMainViewServices;
    LibraryServices* m_pLibraryServices;
    OnlineServices* m_pOnlineServices;
    int32_t m_libraryPictureMode; // 1 leave a library file, 2 embed it
    std::unique_ptr<DatabaseConnection> m_database;

    // --- Palettes (colour references)
    COLORREF m_lookBackground = ColorRefFromRgb(0xBCC7D8);
    COLORREF m_pageBackground = ColorRefFromRgb(0xFFFFFF);
    std::array<COLORREF, kThemeColorCount> m_themeColors{};
    std::array<COLORREF, kRecentColorCount> m_recentColors{};
    std::array<COLORREF, kStandardColorCount> m_standardColors{};
    int32_t m_recentColorCount = 0;

    // --- Format state
    CFontstyle* m_pCurrentStyle = nullptr; // owned
    // GBK; face of every new style. Workers that make styles and lay out
    // text read it while the format toolbar changes it: locked.
    platform::LockedString m_defaultFaceName;
    std::array<GradientPreset, kGradientPresetCount> m_gradientPresets;
    int32_t m_styleChanged;
    std::array<int32_t, kChangeFlagCount> m_changeFlags{};
    int32_t m_formatDialogLive;
    int32_t m_pageBackgroundChanged;
    int32_t m_artShapeId;
    int32_t m_lineSpacing;
    int32_t m_textDirection; // 1 horizontal, 2 vertical, 0 unset
    int32_t m_rotateAll;
    int32_t m_textMarginX;
    int32_t m_textMarginY;
    std::vector<uint32_t> m_lineAlignments; // per line: cross part * 3 + main part

    // --- Calendar block, art-font switches, versions and shared records
    // The calendar parameter block, kept in "calparam.env" in the user's
    // config folder (read from the program folder when not there).
    tagCALENDARPARAM m_calendarParam;
    static QString CalendarParamsFilePath();
    // Everything but the date back to the defaults, all change flags set.
    void ResetCalendarParams();
    // Field by field; the target's area styles become clones of ours.
    void CopyCalendarParamsTo(tagCALENDARPARAM& target) const;
    // Field by field; our area style objects stay and take the source's attributes.
    void CopyCalendarParamsFrom(const tagCALENDARPARAM& source);
    // 1 when "calparam.env" was written (through a temporary sibling).
    [[nodiscard]] int SaveCalendarParams();
    // 1 when "calparam.env" was read; otherwise the block holds the defaults.
    // Date and change flags keep their values.
    [[nodiscard]] int LoadCalendarParams();
    int32_t m_fixedDesignSize;
    int32_t m_wrap;
    int32_t m_formatCharacters; // 1 the selected characters, 0 the box style
    int32_t m_styleMemo;
    int32_t m_sameFace;
    int32_t m_sameSize;
    // What the open album's pages name and this computer lacks: the list
    // its read kept (AlbumReadContext), taken when the album was opened.
    std::vector<tagRESPARAM> m_missingResources;
    // The service's record: written on the user-interface thread through
    // SetSystemInfo, read there directly; a worker reads SystemInfo().
    tagSYSTEMINFO m_systemInfo;
    std::string m_updateDate; // registry UPDATEDATE
    std::string m_programVersion;
    std::string m_dataVersionRead; // of the clipboard container last read
    std::string m_albumDataVersion;
    int32_t m_updatePackVersion; // registry UPDATEPACKVERSION

    // --- Account, folders and picture-name bookkeeping
    std::string m_accountId;       // persisted; at most 20 characters
    std::string m_accountPassword; // persisted protected, never in the clear
    std::string m_accountType;     // persisted; "0" when none
    std::string m_serviceAgent;    // persisted
    std::string m_agentCode;       // persisted
    // Folders the file commands start in, in their stored form (GBK, "\\").
    std::array<std::string, kFolderCount> m_folders;
    std::string m_pickedTemplate;
    QString m_startFolder;   // folder of a new untitled album
    QString m_programFolder; // installed data; a PATH setting overrides it
    QString m_tempFolder;    // private per-user temporary folder
    QString m_workingStoragePath;
    std::array<std::string, 2> m_reservedStrings;                   // persisted; unused
    std::array<std::string, kDocPropertyCount> m_lastDocProperties; // persisted
    std::vector<std::string> m_streamNames;                         // rename map: new stream names
    std::vector<std::string> m_oldNames;                            // rename map: old names, parallel
    QStringList m_tempFiles;                                        // deleted with the document

private:
    // The palette of a swatch kind; null with a count of 0 for an unknown kind.
    std::pair<const COLORREF*, int> swatchColours(int kind) const;
    mutable std::mutex m_systemInfoLock;
    struct NoStyle {};
    explicit CEnvParam(NoStyle);
    void initDefaults();
    void fillPalettes();
    void fillGradientPresets();
    void makeCurrentStyle();
    void deleteCurrentStyle();

    friend CEnvParam& Env();
};

// The one environment object, made on first use.
CEnvParam& Env();

// Sets a string value (GBK text, as the readers return it) under a settings
// key, creating the key; 0 on success, else an error code (a null text
// writes nothing).
[[nodiscard]] int WriteRegistryString(const QString& key, const QString& valueName, const char* text);
