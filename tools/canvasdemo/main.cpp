// Shows a demonstration spread on the page canvas: photos with frames and
// shadows, an oval-shaped photo, a star shape, an empty template slot and a
// selection.
// With --save PATH it writes the window's picture there and ends; otherwise
// it stays open (for a screenshot of the running window).
#include "canvas/CanvasHost.h"
#include "canvas/ui/CCanvasView.h"
#include "document/CCanvasUndo.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "elements/shapes/CShapeImage.h"
#include "geometry/CFontElement.h"
#include "geometry/CreateShapeElement.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"
#include "platform/InterfaceFont.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace {

// Builds one spread in memory and hands it to a canvas whose host ignores every notification, so
// no surrounding application is needed. The pictures are painted into a temporary folder and
// wrapped as photo elements, which join a star and a template slot on a page. The page then moves
// into the album's slot 2, from which the canvas shows it. The shared environment is filled in
// before the album and the canvas are created, and it points to a document that lives in main.
class QuietHost : public CanvasHost {
public:
    void OnUndoState(uint32_t, uint32_t) override {}
    void OnPagePreview(int) override {}
    void OnSelectionKind(int) override {}
    void OnInitPages() override {}
    void OnPageContentChanged(int) override {}
    void OnViewCommand(int) override {}
};

// A landscape-like picture: sky, sun and hills in the given colours.
QString MakePhoto(const QString& folder, const QString& name, QColor sky, QColor ground)
{
    // Photo states this same 1200 by 900 size for its elements, so the two must change together.
    QImage image(1200, 900, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 900);
    g.setColorAt(0, sky.lighter(140));
    g.setColorAt(1, sky);
    p.fillRect(image.rect(), g);
    QRadialGradient sun(850, 250, 120);
    sun.setColorAt(0, QColor(255, 250, 210));
    // Full transparency at the gradient's edge lets the sun fade into the sky instead of ending in
    // a hard rim.
    sun.setColorAt(1, QColor(255, 200, 90, 0));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(850, 250), 120, 120);
    // Each hill starts 90 pixels lower (560, 650, 740) and is painted over the one before in a
    // darker shade, which makes the last one look nearest. The factor 100 leaves the first colour
    // unchanged.
    for (int i = 0; i < 3; ++i) {
        QPainterPath hill;
        hill.moveTo(0, 900);
        for (int x = 0; x <= 1200; x += 20)
            hill.lineTo(x, 560 + i * 90 + 60 * std::sin(x * 0.006 + i * 1.7));
        hill.lineTo(1200, 900);
        p.setBrush(ground.darker(100 + i * 25));
        p.drawPath(hill);
    }
    // Painting has to be finished before the image is saved.
    p.end();
    const QString path = folder + '/' + name;
    image.save(path, "JPG", 92);
    return path;
}

std::unique_ptr<CRendImage> Photo(const QString& path, float x, float y, float w, float h, double angle)
{
    auto e = std::make_unique<CRendImage>();
    e->m_kind = kElementPhoto;
    e->m_name = platform::LocalPathToStored(path);
    e->m_storageKind = kImageFromFile;
    e->m_frameX = x;
    e->m_frameY = y;
    e->m_frameWidth = w;
    e->m_frameHeight = h;
    e->m_rotation = angle;
    e->m_pixelWidth = 1200;
    e->m_pixelHeight = 900;
    const float crop = std::min(1200 / w, 900 / h);
    e->m_photoWidth = 1200 / crop;
    e->m_photoHeight = 900 / crop;
    e->m_cropX = e->m_fitX = (e->m_photoWidth - w) / 2;
    e->m_cropY = e->m_fitY = (e->m_photoHeight - h) / 2;
    e->m_cropWidth = e->m_fitWidth = w;
    e->m_cropHeight = e->m_fitHeight = h;
    auto style = std::make_unique<CFontstyle>();
    style->m_shadowOn = 1;
    style->m_lineWidth = 4;
    style->m_lineColor = MakeColorRef(255, 255, 255);
    e->m_styles.push_back(std::move(style));
    e->m_reRender = 1;
    return e;
}

} // namespace

int main(int argc, char** argv)
{
    platform::paths::InstallFontConfiguration();
    QApplication app(argc, argv);
    platform::InstallInterfaceFont();
    QString savePath;
    // Stopping one short of the end means that --save without a value is ignored. If it is given
    // twice, the last one counts.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--save"))
            savePath = QString::fromLocal8Bit(argv[i + 1]);
    }

    CEnvParam& env = Env();
    env.m_canvasArea = IntRect{0, 0, 1000, 640};
    env.m_useRuler = 1;
    CFolvexDoc doc;
    doc.m_state = CFolvexDoc::StateReady;
    env.m_pDocument = &doc;

    CAlbumData album;
    album.m_singlePage = 0;
    album.m_binding = 2;
    album.m_pageWidth = 210;
    album.m_pageHeight = 210;
    album.SetPageCount(20);

    // The elements refer to their pictures by path and the folder is deleted with this object, so
    // it has to live until the event loop has ended.
    QTemporaryDir dir;
    auto page = std::make_unique<CCanvasUndo>();
    // Two units to each unit of the page size: 840 by 420 for a spread of 420 by 210. The
    // elements' frames below are laid out in this larger rectangle.
    page->m_pageRect = IntRect{0, 0, 840, 420};
    page->m_pageWidth = 420;
    page->m_pageHeight = 210;
    page->m_slotNumber = 2;
    page->m_pageStyle.m_fillColor = MakeColorRef(250, 246, 238);
    page->m_elements.push_back(
        Photo(MakePhoto(dir.path(), "a.jpg", QColor(70, 130, 200), QColor(70, 140, 70)), 40, 40, 330, 240, -4));
    page->m_elements.push_back(
        Photo(MakePhoto(dir.path(), "b.jpg", QColor(230, 120, 60), QColor(120, 80, 60)), 120, 250, 220, 150, 6));
    auto oval = Photo(MakePhoto(dir.path(), "c.jpg", QColor(150, 90, 190), QColor(60, 110, 120)), 480, 50, 300, 200, 0);
    oval->m_outline.push_back(CreateShapeElement(shape_ids::kEllipse, kElementPhoto));
    page->m_elements.push_back(std::move(oval));
    auto star = std::make_unique<CShapeImage>(717);
    star->m_frameX = 705;
    star->m_frameY = 270;
    star->m_frameWidth = 115;
    star->m_frameHeight = 115;
    star->m_rotation = 12;
    // The colours are set only if the shape came with a style of its own.
    if (!star->m_styles.empty()) {
        star->m_styles[0]->m_fillColor = MakeColorRef(245, 190, 40);
        star->m_styles[0]->m_lineColor = MakeColorRef(200, 120, 20);
        star->m_styles[0]->m_shadowOn = 1;
    }
    star->m_reRender = 1;
    page->m_elements.push_back(std::move(star));
    // The order holds indexes into the element list, 0 to 3 here, so it is filled after the last
    // element is added. The template slot is kept in a separate list and has no entry.
    for (uint32_t i = 0; i < page->m_elements.size(); ++i)
        page->m_drawOrder.push_back(i);
    auto slot = std::make_unique<CModelArea>();
    // The slot's position and size below are given in the 420 by 210 design size, not in the page
    // rectangle of the photos.
    slot->m_designWidth = 420;
    slot->m_designHeight = 210;
    slot->m_layoutCode = 4;
    slot->m_x = 245;
    slot->m_y = 135;
    slot->m_width = 100;
    slot->m_height = 60;
    page->m_templateSlots.push_back(std::move(slot));
    auto ring = CAlbumData::MakeRing();
    // The page is moved, so the pointer is empty from here on; changes to the page belong above.
    ring->back() = std::move(page);
    album.SetPageSlot(2, std::move(ring));

    QuietHost host;
    QWidget mainView;
    mainView.setWindowTitle(QStringLiteral("Velmora"));
    mainView.resize(1000, 640);
    mainView.setStyleSheet(QStringLiteral("background: #bcc7d8"));
    // Declared after its host and parent so that it is destroyed before them. A parent destroyed
    // first would try to delete this stack object.
    CCanvasView canvas(&host, &mainView);
    canvas.ShowAlbumPage(album, 2);
    CanvasController& c = canvas.Controller();
    // The selection is made before the page is rendered and the window shown, so that the picture
    // can include it.
    c.SetSelected(1);
    c.SelectElement(1, 0);
    c.RenderPage(0, 1, 1, 1);
    mainView.show();

    if (!savePath.isEmpty()) {
        // The timer fires only once exec runs below, which gives the window time to appear.
        // Capturing by reference works because main stays inside exec until quit.
        QTimer::singleShot(300, [&] {
            mainView.grab().save(savePath);
            app.quit();
        });
    }
    return app.exec();
}
