/*
 * Draws small button pictures from a table: one line per picture gives its size, a text glyph, the
 * glyph's colour and the background colour that stands for transparent. Bitmap() goes through the
 * picture cache and falls back on Draw(), which paints the glyph onto the filled background. The
 * image has no alpha channel, so a caller needs TransparentColour() for the same id to know what
 * to cut out.
 */
#include "app/ShellPictures.h"

#include "platform/DrawnPictureCache.h"
#include "platform/InterfaceFont.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

struct Picture {
    int id;
    int width, height;
    const char* glyph;
    QRgb colour;
    // Has to differ from the glyph's colour, or the glyph would be cut out with the background.
    QRgb transparent;
};

// The alpha byte is zero here; QColor built from a QRgb ignores it, and Format_RGB32 has no alpha
// to store.
constexpr QRgb kBlue = 0x0000FF, kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000;

// Ids must stay unique, as find() returns the first match. In the check button pairs the dark blue
// entry is the checked one and the grey one is resting, but the numbers follow no rule: 286 is
// checked and 285 resting, while 283 is checked and 284 resting. Picture 568 is the one on red.
constexpr Picture kPictures[] = {
    {152, 15, 15, "×", 0xC0392B, kBlack},  {154, 15, 15, "–", 0x34495E, kBlue},   {162, 15, 15, "▣", 0x34495E, kBlue},
    {163, 15, 15, "□", 0x34495E, kBlue},   {219, 22, 22, "¥", 0xB9770E, kBlue},   {215, 22, 22, "册", 0x1F618D, kBlue},
    {159, 22, 22, "设", 0x5D6D7E, kWhite}, {165, 22, 22, "网", 0x117A65, kBlue},  {204, 24, 24, "删", 0xC0392B, kBlue},
    {203, 24, 24, "↶", 0x1F618D, kBlue},   {202, 24, 24, "↷", 0x1F618D, kBlue},   {371, 24, 24, "字", 0x6C3483, kWhite},
    {385, 24, 24, "漫", 0x229954, kBlue},  {211, 24, 24, "旋", 0xB9770E, kBlue},  {205, 24, 24, "编", 0x1F618D, kBlue},
    {208, 24, 24, "视", 0x6C3483, kBlue},  {207, 24, 24, "览", 0x117A65, kBlue},  {383, 24, 24, "页", 0x935116, kBlue},
    {210, 24, 24, "全", 0x2E4053, kBlue},  {377, 24, 24, "排", 0x1F618D, kBlue},  {290, 24, 24, "组", 0x229954, kBlue},
    {394, 24, 24, "分", 0xC0392B, kBlue},  {398, 24, 24, "立", 0x6C3483, kBlue},  {33927, 18, 18, "◫", 0x2E4053, kBlue},
    {33926, 18, 18, "▤", 0x2E4053, kBlue}, {33928, 16, 16, "×", 0xC0392B, kBlue}, {291, 24, 14, "|◀", 0x1F618D, kWhite},
    {292, 30, 14, "◀", 0x1F618D, kWhite},  {293, 30, 14, "▶", 0x1F618D, kWhite},  {294, 24, 14, "▶|", 0x1F618D, kWhite},
    {223, 14, 14, "↩", 0xC0392B, kBlue},   {226, 24, 14, "|◀", 0x1F618D, kBlue}, {224, 24, 14, "◀", 0x1F618D, kBlue},
    {225, 24, 14, "▶", 0x1F618D, kBlue},   {222, 24, 14, "▶|", 0x1F618D, kBlue}, {312, 16, 16, "●", 0x1F618D, kWhite},
    {313, 16, 16, "○", 0x5D6D7E, kWhite},  {314, 16, 16, "☑", 0x1F618D, kWhite}, {315, 16, 16, "☐", 0x5D6D7E, kWhite},
    {487, 16, 16, "✓", 0x229954, kBlue},   {479, 10, 10, "×", 0xC0392B, kWhite},
    // The format toolbar: check buttons (checked or hovered, resting) and
    // picture buttons.
    {248, 16, 16, "B", 0x1F3A93, kWhite},  {247, 16, 16, "B", 0x808080, kWhite},  {250, 16, 16, "I", 0x1F3A93, kWhite},
    {249, 16, 16, "I", 0x808080, kWhite},  {33001, 16, 16, "等", 0x1F3A93, kWhite}, {33000, 16, 16, "等", 0x808080, kWhite},
    {286, 16, 16, "左", 0x1F3A93, kWhite}, {285, 16, 16, "左", 0x808080, kWhite}, {283, 16, 16, "中", 0x1F3A93, kWhite},
    {284, 16, 16, "中", 0x808080, kWhite}, {288, 16, 16, "右", 0x1F3A93, kWhite}, {287, 16, 16, "右", 0x808080, kWhite},
    {391, 18, 18, "+", 0x1F618D, kBlue},   {392, 18, 18, "-", 0x1F618D, kBlue},   {326, 18, 18, "格", 0x1F618D, kBlue},
    {325, 18, 18, "形", 0x1F618D, kBlue},  {396, 18, 18, "变", 0x6C3483, kBlue},  {33113, 18, 18, "底", 0x1F618D, kBlue},
    {376, 18, 18, "尺", 0x1F618D, kWhite}, {568, 18, 18, "原", 0x1F618D, kRed},   {324, 18, 18, "距", 0x1F618D, kBlue},
    {327, 18, 18, "向", 0x1F618D, kWhite}, {32880, 18, 18, "左", 0x1F618D, kBlue}, {32881, 18, 18, "右", 0x1F618D, kBlue},
    {32882, 18, 18, "央", 0x1F618D, kBlue}, {32883, 18, 18, "顶", 0x1F618D, kBlue}, {32884, 18, 18, "底", 0x1F618D, kBlue},
    {32885, 18, 18, "中", 0x1F618D, kBlue}, {32886, 18, 18, "横", 0x117A65, kBlue}, {32887, 18, 18, "纵", 0x117A65, kBlue},
    {32888, 18, 18, "宽", 0x935116, kBlue}, {32889, 18, 18, "高", 0x935116, kBlue}, {32890, 18, 18, "同", 0x935116, kBlue},
};

// The pointer leads into the constant table, so it stays valid and nobody frees it; null means an
// unknown id.
const Picture* find(int id)
{
    for (const Picture& p : kPictures) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

} // namespace

// An unknown id gives blue, while Bitmap() gives a null image for it, so ButtonPicture() then
// returns a null image paired with blue.
QColor ShellPictures::TransparentColour(int resourceId)
{
    const Picture* p = find(resourceId);
    return QColor(p ? p->transparent : kBlue);
}

QImage ShellPictures::Bitmap(int resourceId)
{
    // Tested before the cache is asked, so an unknown id never becomes a cache key.
    const Picture* picture = find(resourceId);
    if (!picture)
        return {};
    // The key holds the id alone, for instance "shell/152". Changing a glyph, colour or size in
    // the table leaves the key as it was.
    return DrawnPictureCache::Instance().Get(QStringLiteral("shell/%1").arg(resourceId),
                                             [resourceId] { return Draw(resourceId); });
}

QImage ShellPictures::Draw(int resourceId)
{
    const Picture* picture = find(resourceId);
    if (!picture)
        return {};
    QImage image(picture->width, picture->height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background must be filled before the glyph is
    // drawn.
    image.fill(picture->transparent);
    QPainter p(&image);
    // No antialiasing at the edge: a blended pixel would keep a fringe of the
    // transparent colour.
    QFont font(platform::InterfaceFontFamily());
    // Leaves three pixels of the height free, with 8 as the floor: height 24 gives 21, height 14
    // gives 11, and height 10 would give 7 but gets 8.
    font.setPixelSize(std::max(8, picture->height - 3));
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(QColor(picture->colour));
    p.drawText(QRect(0, 0, picture->width, picture->height), Qt::AlignCenter, QString::fromUtf8(picture->glyph));
    return image;
}
