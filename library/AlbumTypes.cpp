/*
 * Supplies the built-in and custom album types as complete records, and derives display and folder
 * names from type data. Both kinds of record start from commonType and then get their own values.
 * Names and descriptions are UTF-8 in the source but GBK in the records, so text has to be
 * converted before it is stored or compared. Template set names either come from a set code or go
 * through SafeFolderName.
 */
#include "library/AlbumTypes.h"

#include "platform/Gbk.h"

namespace {

// The table rows fill these fields by position, so a new or moved field must be matched in every
// row; two swapped integers would still compile. The first row reads: 210 x 297 mm, widening 16,
// spine 10, 20 base pages, price 168, no spread editing, double pages, binding 1, binding
// changeable, butterfly allowed.
struct BuiltInType {
    const char* name;
    float width;
    float height;
    int32_t widening;
    int32_t spine;
    int32_t basePages;
    int32_t price;
    int32_t spreadEdit;
    int32_t singlePage;
    int32_t binding;
    int32_t bindingChangeable;
    int32_t butterflyAllowed;
    const char* description;
};

// Note that the landscape 12-inch album is 290 mm wide, not 297.
const BuiltInType kBuiltInTypes[] = {
    {"12寸竖装相册", 210, 297, 16, 10, 20, 168, 0, 0, 1, 1, 1,
     "产品版面较大，适合旅游、儿童成长记录等纪念性相册\r\n最少20页，采用蝴蝶及硬壳精装时页面不宜超过50页\r\n"
     "可采用蝴蝶精装、硬壳精装、无线胶装及铁圈简装"},
    {"12寸横装相册", 290, 210, 16, 10, 20, 168, 1, 0, 2, 1, 0,
     "横装为典型相册款式，版面大方，宜采用1~6张照片布置\r\n最少20页，采用硬壳精装时页面不宜超过50页\r\n"
     "本品无法用蝴蝶精装装订，可采用硬壳精装、无线胶装及铁圈简装"},
    {"10寸方形相册", 210, 210, 16, 10, 20, 168, 0, 0, 1, 1, 1,
     "方形相册款式大方，适合于各种形式的纪念收藏\r\n最少20页，采用蝴蝶及硬壳精装时页面不宜超过50页\r\n"
     "可采用蝴蝶精装、硬壳精装、无线胶装及铁圈简装"},
    {"8寸竖装相册", 145, 210, 16, 10, 22, 98, 0, 0, 1, 1, 1,
     "款式小巧玲珑，版面紧凑，宜采用1~3张照片布置\r\n最少22页，采用蝴蝶及硬壳精装时页面不宜超过50页\r\n"
     "可采用蝴蝶精装、硬壳精装、无线胶装及铁圈简装"},
    {"8寸横装相册", 210, 145, 16, 10, 22, 98, 0, 0, 1, 1, 1,
     "册款小巧，版面美观，适合于个人写真等纪念相册\r\n最少22页，采用蝴蝶及硬壳精装时页面不宜超过50页\r\n"
     "可采用蝴蝶精装、硬壳精装、无线胶装及铁圈简装"},
    {"8寸台历", 210, 150, 0, 0, 7, 98, 0, 1, 1, 0, 1,
     "最常用的台历款式，版面大方，宜采用1~3张照片布置\r\n一般的页面有：7页，13页，25页\r\n"
     "可以根据需要从任意月份合成任何页数的台历"},
    {"6寸台历", 155, 110, 0, 0, 7, 98, 0, 1, 1, 0, 1,
     "常用的台历款式，版面大方，宜采用1~3张照片布置\r\n一般的页面有：7页，13页，25页\r\n"
     "可以根据需要从任意月份合成任何页数的台历"},
    {"A3海报", 297, 420, 0, 0, 1, 98, 0, 1, 1, 0, 1,
     "用于制作海报、个人挂历等，版面大方，可采用多张照片布置\r\n可以定义任意的页数，一般海报为一张。"},
};

// What every type the program creates has in common.
tagALBUMTYPE commonType()
{
    // Neither caller overrides these values, so a change here reaches the built-in and the custom
    // types alike.
    tagALBUMTYPE type;
    type.reservedWidth = 60;
    type.reservedHeight = 20;
    type.softCoverAllowance = 3;
    type.dpiX = 300.0f;
    type.dpiY = 300.0f;
    return type;
}

} // namespace

QString BindingName(int32_t binding)
{
    switch (binding) {
    case BindingButterfly:
        return QString::fromUtf8("蝴蝶精装");
    case BindingHardShell:
        return QString::fromUtf8("硬壳精装");
    case BindingPerfect:
        return QString::fromUtf8("无线胶装");
    case BindingIronRing:
        return QString::fromUtf8("铁圈简装");
    case BindingOther:
        return QString::fromUtf8("其它装订");
    // BindingNone (6) ends here too, as do codes read from a file that match no enumerator.
    default:
        return {};
    }
}

void FillDefaultAlbumTypes(AlbumTypeList& list)
{
    list.clear();
    int32_t order = 0;
    for (const BuiltInType& b : kBuiltInTypes) {
        tagALBUMTYPE type = commonType();
        type.name = platform::Gbk(b.name);
        type.description = platform::Gbk(b.description);
        type.pageWidth = b.width;
        type.pageHeight = b.height;
        type.coverWidening = b.widening;
        type.spineThickness = b.spine;
        type.basePageCount = b.basePages;
        type.basePrice = b.price;
        type.spreadEditAllowed = b.spreadEdit;
        type.singlePage = b.singlePage;
        type.binding = b.binding;
        // Orders run 0..7 in table order, so moving a row also changes where its type is offered.
        type.displayOrder = order++;
        type.bindingChangeable = b.bindingChangeable;
        type.butterflyAllowed = b.butterflyAllowed;
        type.builtIn = 1;
        list.push_back(type);
    }
}

tagALBUMTYPE MakeCustomAlbumType(int32_t displayOrder)
{
    tagALBUMTYPE type = commonType();
    type.name = platform::Gbk("自定义画册");
    type.description =
        platform::Gbk("用户可以自定义画册的款式和规格，可用于制作海报\r\n最少1页，采用硬壳精装时页面不宜超过50页\r\n"
                      "可采用蝴蝶精装、硬壳精装、无线胶装及铁圈简装");
    type.pageWidth = 210;
    type.pageHeight = 297;
    type.coverWidening = 16;
    type.spineThickness = 2;
    type.basePageCount = 1;
    type.basePrice = 168;
    type.singlePage = 1;
    type.binding = BindingButterfly;
    type.displayOrder = displayOrder;
    type.bindingChangeable = 1;
    type.butterflyAllowed = 1;
    type.sizeEditable = 1;
    return type;
}

bool IsUnboundTypeName(const std::string& gbkName)
{
    // Searching characters and not GBK bytes avoids a false match that starts at the second byte
    // of one character. The words may stand anywhere in the name, as in "8寸台历".
    const QString name = platform::FromGbk(gbkName);
    return name.contains(QString::fromUtf8("台历")) || name.contains(QString::fromUtf8("海报"));
}

std::string GetTemplateSetName(int setCode, const std::string& gbkTypeName)
{
    // The number in the name is one less than the code: 2 gives 1 and 11 gives 10. Within this
    // range the type name plays no part, so all types share these folders.
    if (setCode >= 2 && setCode <= 11)
        return platform::Gbk("风格模板") + std::to_string(setCode - 1);
    return SafeFolderName(gbkTypeName);
}

std::string SafeFolderName(const std::string& gbkName)
{
    std::string out;
    out.reserve(gbkName.size());
    for (size_t i = 0; i < gbkName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(gbkName[i]);
        // A lead byte at the very end has no partner and is copied alone below, which keeps the
        // read inside the string.
        if (platform::IsGbkLeadByte(c) && i + 1 < gbkName.size()) {
            out += gbkName[i];
            out += gbkName[++i];
        } else if (c == '/' || c == '\\' || c == '\0') {
            out += '_';
        } else {
            out += gbkName[i];
        }
    }
    // Tested on the finished name, since dots matter only when they are all of it: "../x" has
    // already become ".._x" and passes.
    if (out.empty() || out == "." || out == "..")
        return "_";
    return out;
}
