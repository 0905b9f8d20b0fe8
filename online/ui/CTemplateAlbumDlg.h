#pragma once

#include "library/TemplateCatalogue.h"
#include "library/TemplatePreview.h"
#include "online/TemplateDownloads.h"
#include "platform/ui/CButtonST.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CBmpButtonST;
class CFolvexDoc;
class QListWidget;
class QPushButton;
class QTimer;

// The template gallery (dialog 35338 "画册模板展示"): the templates of the
// set as icons, the chosen one's description and sample pages, and the new
// album from the template (105) or blank of its album type (1020). The
// service's templates are asked for on a worker and join the list when they
// arrive; icons and sample pages are fetched on workers into the program's
// cache and reach the window by queued calls. Closing stops and joins them.
class CTemplateAlbumDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 35338;
    static constexpr int kListId = 1096;

    explicit CTemplateAlbumDlg(CFolvexDoc& document, QWidget* parent = nullptr);
    ~CTemplateAlbumDlg() override;

    // Set before DoModal (the album type chooser does): the album type
    // name and default description (GBK) and whether the blank-album button
    // shows.
    std::string m_albumTypeName;
    std::string m_defaultDescription;
    bool m_showBlankButton = true;
    // Every wait for a server by the icon, page and template fetches.
    int m_serverWaitMs = 3000;

    // IDOK when an album was made, IDCANCEL otherwise.
    int DoModal();

    const TemplateCatalogue& Catalogue() const { return *m_catalogue; }
    const TemplatePreview& Preview() const { return m_preview; }
    int Selected() const { return m_selected; }
    // The service's rows have been merged (or there is no service).
    [[nodiscard]] bool NetworkListed() const { return m_networkListed; }
    // Icons fetched so far.
    int IconsArrived() const { return m_iconsArrived; }
    // The description and current page as painted at rest.
    QImage PreviewPicture() const { return m_shownPage; }
    // A page turn is being animated.
    [[nodiscard]] bool Turning() const { return m_turning; }

    void OnCreateFromTemplate();
    void OnCreateBlankAlbum();
    void OnSelectionChanged();
    void OnFirstPage();
    void OnPreviousPage();
    void OnNextPage();
    void OnLastPage();

    QListWidget* m_list = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_blank = nullptr;
    QPushButton* m_back = nullptr;
    CBmpButtonST* m_pageButtons[4] = {}; // 145 first, 143 previous, 144 next, 146 last
    // The page buttons' pictures; without them they show their captions.
    void SetPictures(const ButtonPictures& pictures);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

private:
    void OnInitDialog();
    void fillList();
    void setIcon(size_t entry, const QString& file);
    void onNetworkRows(const std::vector<tagTEMPLATEINFO>& rows);
    void startIconDownloads(std::vector<template_downloads::Icon> icons);
    void startSampleLoad(size_t entry);
    void showPage();
    void startTurn(TemplatePreview::Direction direction);
    void onTurnTimer();
    [[nodiscard]] bool openNetworkTemplate(const TemplateEntry& entry);
    void stopWorkers();
    template_downloads::Options downloadOptions() const;

    CFolvexDoc& m_document;
    std::unique_ptr<TemplateCatalogue> m_catalogue;
    TemplatePreview m_preview;
    QImage m_shownPage;
    // The page turn: the area's picture the frames paint on, the new page at
    // its fitted size and where it lies (area coordinates).
    QTimer* m_turnTimer = nullptr;
    QImage m_turnScreen;
    QImage m_turnPicture;
    QImage m_turnTarget;
    QRect m_turnPage;
    int m_turnProgress = 0;
    TemplatePreview::Direction m_turnDirection = TemplatePreview::NoTurn;
    bool m_turning = false;
    bool m_redrawPending = false; // a page arrived during the turn
    int m_selected = -1;
    bool m_initialised = false;
    bool m_networkListed = false;
    int m_iconsArrived = 0;
    // Answers of workers started for an older selection are dropped.
    unsigned m_sampleGeneration = 0;
    tagSYSTEMINFO m_servers; // read once, copied to every worker
    std::vector<std::jthread> m_workers;
};
