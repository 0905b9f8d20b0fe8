/*
 * Handles the commands that move page content out of or into the canvas: clipboard, backgrounds,
 * templates and picture export. OnCommand() sends each id to a helper object or a private method
 * and passes unknown ids on to m_next. Methods that need a file name get it from the m_askSavePath
 * callback and do nothing when it is not set. InstallTemplateReaders() works the other way round,
 * giving the canvas functions that read dropped or stored templates.
 */
#include "app/ui/CanvasExchangeCommands.h"

#include "app/PageTemplateDrop.h"
#include "app/ui/CFolvexView.h"
#include "canvas/CanvasController.h"
#include "canvas/CanvasTemplateReaders.h"
#include "canvas/ElementClipboard.h"
#include "canvas/PageTemplateWriter.h"
#include "canvas/PhotoPageCommands.h"
#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CRendImage.h"
#include "document/CommandIds.h"
#include "document/CurrentWorkingStorage.h"
#include "document/LibraryDragText.h"
#include "elements/shapes/CBlockImage.h"
#include "library/AlbumTypes.h"
#include "library/CombinedPictureFile.h"
#include "library/PictureTemplateFile.h"
#include "online/ElementSave.h"
#include "online/ui/CSavePhotoDlg.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

bool CanvasExchangeCommands::OnCommand(int id)
{
    switch (id) {
    case CANVAS_COPY:
        // A copy that cannot be written leaves the clipboard as it was;
        // missing pictures were told.
        (void)ElementClipboard(m_canvas).Copy();
        return true;
    case CANVAS_CUT:
        (void)ElementClipboard(m_canvas).Cut(); // nothing is cut unless the copy was written
        return true;
    case CANVAS_PASTE:
        (void)ElementClipboard(m_canvas).Paste(); // a file it cannot read is told
        return true;
    case IDC_EXPORTPHOTO:
        exportSelection();
        return true;
    case CANVAS_EXPORT_PICTURE:
        exportPicture();
        return true;
    case IDD_SHOWASBACKGRD:
    case IDD_ASHALFBACKGRD:
    case IDD_MODELBACKGRD:
    case IDD_MODELHALFBACKGRD:
        // The helper receives the id itself and tells the four background commands apart.
        PhotoPageCommands(m_canvas).Execute(id);
        return true;
    case ID_FIXEDTEMPLATE:
        // The four template commands combine two choices: the template type, fixed or active, and
        // whether the user is asked for the file or a path is made automatically.
        saveTemplate(PageTemplateWriter::kFixed, false);
        return true;
    case IDC_ONCETEMPLATE:
        saveTemplate(PageTemplateWriter::kActive, false);
        return true;
    case ID_SAVEASMODEL:
        saveTemplate(PageTemplateWriter::kFixed, true);
        return true;
    case ID_SAVEASMODELONCE:
        saveTemplate(PageTemplateWriter::kActive, true);
        return true;
    case CANVAS_PHOTO_TEMPLATE:
        savePictureTemplate();
        return true;
    default:
        return m_next.OnCommand(id);
    }
}

void CanvasExchangeCommands::InstallTemplateReaders()
{
    CanvasTemplateReaders readers;
    readers.applyPageTemplate = [](CanvasController& canvas, const QString& text, int side) {
        const std::optional<LibraryDragItem> item = library_drag::Parse(text);
        // Text that is not a library drag item applies nothing and gives 0.
        if (!item)
            return 0;
        CFolvexView* view = Env().m_pMainView;
        // The main view is looked up at the time of the drop and not when the readers are
        // installed; without a view the drop gets no document list.
        return DropPageTemplate(canvas, item->path, item->category, side, view ? &view->Documents() : nullptr);
    };
    readers.loadPictureTemplate = [](CRendImage& element, const QString& path) {
        return LoadPictureTemplate(element, path);
    };
    readers.loadCombinedPicture = [](const QString& path) -> std::unique_ptr<CRendImage> {
        return LoadCombinedPicture(path);
    };
    SetCanvasTemplateReaders(std::move(readers));
}

QString CanvasExchangeCommands::UserTemplateFolder()
{
    const CEnvParam& env = Env();
    const CFolvexDoc* doc = env.m_pDocument;
    const CAlbumData* album = doc ? doc->GetAlbum() : nullptr;
    // Without a document or album the set name is worked out from the template setting and an
    // empty type name.
    const std::string set = GetTemplateSetName(env.m_templateSet, album ? album->m_typeName : std::string());
    return QDir(platform::paths::UserDataDir())
        .filePath(QStringLiteral("template/") + platform::StoredPathToLocal(set) + QStringLiteral("/用户模板"));
}

void CanvasExchangeCommands::saveTemplate(int type, bool ask)
{
    if (!Env().m_pDocument)
        return;
    // Only the asking variants need the callback; the automatic path works without it.
    if (ask && !m_askSavePath)
        return;
    // The question about a page without photos comes before the file is chosen.
    // Every failure but a cancelled choice is told by the writer.
    (void)PageTemplateWriter(m_canvas).Save(type, [this, ask] {
        // Runs when the writer wants a path, and returns an empty one when the choice is cancelled
        // or no automatic path can be made.
        if (ask)
            return m_askSavePath(QStringLiteral("mbk"), QStringLiteral("用户模板01.mbk"),
                                 QStringLiteral("用户模板(*.mbk);;所有文件(*.*)"));
        const QString path = PageTemplateWriter::AutomaticPath(UserTemplateFolder());
        if (path.isEmpty())
            platform::ShowMessage(QStringLiteral("系统文件创建失败，请检查系统目录后再试！"), platform::MB_ICONERROR);
        return path;
    });
}

void CanvasExchangeCommands::savePictureTemplate()
{
    if (!m_canvas.GetSelectedElement() || !m_askSavePath)
        return;
    const QString path = m_askSavePath(QStringLiteral("pmf"), QStringLiteral("图片模板01.pmf"),
                                       QStringLiteral("图片模板(*.pmf);;所有文件(*.*)"));
    // Write errors are told by the writer; a file it cannot make ends silently.
    if (!path.isEmpty())
        (void)PageTemplateWriter(m_canvas).SavePictureTemplate(path);
}

void CanvasExchangeCommands::exportSelection()
{
    ElementClipboard clipboard(m_canvas);
    if (!clipboard.HasSelection() || !m_askSavePath)
        return;
    // One element saves as itself (its picture, group file or effect).
    int selected = 0;
    for (uint32_t entry : m_canvas.MultiSelection()) {
        // An entry of uint32_t(-1) stands for the canvas's current selection; other entries are
        // element indexes. Entries that no longer name a valid element are not counted: with -1
        // and 4 in the list and only the first valid, the count is 1 and the export is that of a
        // single element.
        const int index = entry == uint32_t(-1) ? m_canvas.Selected() : int(entry);
        selected += m_canvas.IsValidElement(index) ? 1 : 0;
    }
    if (selected <= 1) {
        exportPicture();
        return;
    }
    const QString path = m_askSavePath(QStringLiteral("png"), QString(),
                                       QStringLiteral("图像文件(*.png *.jpg *.bmp *.tif *.pcx);;所有文件 (*.*)"));
    // An empty path means that the choice was cancelled, so nothing may be touched before this
    // test.
    if (path.isEmpty())
        return;
    // A folder's thumbnail cache is made again when a picture in it is
    // written over.
    if (QFileInfo::exists(path))
        QFile::remove(QFileInfo(path).dir().filePath(QStringLiteral("albumthumb.db")));
    if (!clipboard.SaveSelectionAsPicture(path))
        platform::ShowMessage(QStringLiteral("文件存储错误!"), platform::MB_ICONERROR);
}

void CanvasExchangeCommands::exportPicture()
{
    CRendImage* element = m_canvas.GetSelectedElement();
    if (!element || !element->IsEditable() || !m_askSavePath)
        return;
    // The choice between the element's own picture and its effect is asked
    // first, as a question: the file dialog here carries no choice box.
    bool effect = true;
    if (element->m_kind == kElementPhoto) {
        effect = platform::ShowMessage(QStringLiteral("是否导出照片效果（Y/N)?"),
                                       platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
    } else if (element->m_kind == kElementPictureGroup) {
        effect = platform::ShowMessage(QStringLiteral("是否导出效果图(Y：效果图, N：组合图)?"),
                                       platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
    }
    // Used only to suggest a file name: an element kept as a file offers its own name, others
    // their auxiliary text, and an empty source offers nothing.
    const std::string& source = element->m_storageKind == kImageFromFile ? element->m_name : element->m_auxText;
    const QString initial = source.empty() ? QString() : QFileInfo(platform::StoredPathToLocal(source)).fileName();
    const QString path =
        m_askSavePath(QStringLiteral("png"), initial,
                      QStringLiteral("图像文件(*.jpg *.png *.bmp *.tif *.pcx);;组合图文件(*.blk);;所有文件 (*.*)"));
    if (path.isEmpty())
        return;
    // Done before the save, and only when a file is about to be replaced, so that the folder's
    // thumbnails are built anew.
    if (QFileInfo::exists(path))
        QFile::remove(QFileInfo(path).dir().filePath(QStringLiteral("albumthumb.db")));

    // The worker saves copies: the page's element keeps its cached picture.
    std::shared_ptr<CRendImage> copy(element->Clone().release());
    // The storage, scale and program folder are fetched here, before the job starts, so the job
    // does not consult the canvas or the environment for them. The storage pointer is borrowed and
    // has to stay valid until the dialog has finished.
    platform::NamedStorage* storage = CurrentWorkingStorage();
    const double scale = ElementClipboard(m_canvas).OutputScale();
    const QString programFolder = Env().m_programFolder;
    std::function<ElementSave::Result()> job;
    if (effect) {
        job = [copy, scale, path] { return ElementSave::SaveEffect(*copy, scale, path); };
    } else if (auto* group = dynamic_cast<CBlockImage*>(copy.get()); group && copy->m_kind == kElementPictureGroup) {
        job = [copy, group, storage, path] { return ElementSave::SaveGroup(*group, storage, path); };
    } else {
        job = [copy, storage, programFolder, path] {
            return ElementSave::SaveSource(*copy, storage, programFolder, path);
        };
    }
    // Lasts until the method returns, and so covers the whole run of the dialog.
    const platform::ui::WaitCursor wait;
    CSavePhotoDlg dialog(std::move(job), QApplication::activeWindow());
    (void)dialog.Run(); // the save tells its own failures
}
