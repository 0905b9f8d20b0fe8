/*
 * Reads the page counts an album type can have from a sectioned GBK text and applies a chosen one
 * to the album. LoadFile runs ParseSections over the file and falls back to the built-in table
 * when that gives nothing, so after a load the list is not empty and m_chosen is a valid index.
 * ApplyPageCount works on that list and changes the album; its result tells the caller what to
 * redraw.
 */
#include "library/PageCountOptions.h"

#include "document/CAlbumData.h"
#include "library/LibraryFiles.h"
#include "platform/Gbk.h"
#include "platform/Messages.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>

namespace {

constexpr size_t kIgnoredColumns = 11;
constexpr uint32_t kDefaultSpine = 5;
constexpr uint32_t kDefaultPrice = 108;

// Blanks, then decimal digits up to the first other character; 0 without digits.
uint32_t leadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    uint64_t value = 0;
    // Capped after each digit, so the 64-bit product cannot overflow however long the number is:
    // 4294967300 gives 4294967295.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<uint64_t>(value * 10 + uint64_t(text[i] - '0'), UINT32_MAX);
    return static_cast<uint32_t>(value);
}

std::string withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line.toStdString();
}

bool containsName(const std::string& line, const QString& name)
{
    // Decoded first so that whole characters are compared; in raw GBK a match could start at the
    // second byte of a character.
    return platform::FromGbk(line).contains(name);
}

} // namespace

PageCountOption PageCountOptions::ParseOptionLine(const std::string& line)
{
    PageCountOption option{0, kDefaultSpine, kDefaultPrice};
    const std::string rest = line.size() > kIgnoredColumns ? line.substr(kIgnoredColumns) : std::string();
    // With "20,14,238" left after the prefix, first is 2 and second is 5: the spine is the 2 bytes
    // from 3, "14", and the price starts at 6. Defaults stand only where the comma is missing, so
    // "20," gives spine 0, not 5.
    const size_t first = rest.find(',');
    option.pages = leadingNumber(rest.substr(0, first));
    if (first == std::string::npos)
        return option;
    const size_t second = rest.find(',', first + 1);
    option.spine =
        leadingNumber(rest.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
    if (second != std::string::npos)
        option.price = leadingNumber(rest.substr(second + 1));
    return option;
}

std::vector<PageCountOption> PageCountOptions::ParseSections(QIODevice& text, const std::string& gbkTypeName)
{
    std::vector<PageCountOption> options;
    const QString name = platform::FromGbk(gbkTypeName);
    // Every line contains the empty string, so an empty name would match any line as a heading.
    if (name.isEmpty())
        return options;
    bool inSection = false;
    while (!text.atEnd()) {
        const QByteArray raw = text.readLine();
        // A blank line still carries its line end, so an empty read here means failure; without
        // the break the loop might not end.
        if (raw.isEmpty() && !text.atEnd())
            break; // a read error
        const std::string line = withoutLineEnd(raw);
        if (!inSection) {
            inSection = containsName(line, name);
        } else if (line.find("$ENDSEC") != std::string::npos) {
            inSection = false;
        } else {
            options.push_back(ParseOptionLine(line));
        }
    }
    return options;
}

std::vector<PageCountOption> PageCountOptions::BuiltInOptions()
{
    // Note that 20 pages cost more than 22.
    return {{50, 25, 318}, {46, 24, 318}, {42, 22, 298}, {38, 20, 238}, {34, 19, 238}, {30, 17, 188}, {26, 16, 188},
            {22, 15, 188}, {20, 14, 238}, {18, 13, 188}, {16, 12, 188}, {14, 10, 188}, {12, 9, 188},  {10, 8, 188}};
}

void PageCountOptions::Load(const std::string& gbkTypeName)
{
    LoadFile(library_files::FindFile(library_files::kPageCountFile), gbkTypeName);
}

void PageCountOptions::LoadFile(const QString& path, const std::string& gbkTypeName)
{
    m_options.clear();
    if (QFileInfo::exists(path)) {
        QFile file(path);
        const bool regular = QFileInfo(path).isFile();
        if (regular && file.open(QIODevice::ReadOnly)) {
            m_options = ParseSections(file, gbkTypeName);
            if (file.error() != QFileDevice::NoError)
                platform::ShowMessage(QString::fromUtf8("文件格式出错，请确认后再试。"));
        } else {
            platform::ShowMessage(QString::fromUtf8("文件格式出错，请确认后再试。"));
        }
    }
    // Also reached when the file is missing or has no section for the type. The 14 built-in rows
    // then make index 13, 10 pages, the chosen one.
    if (m_options.empty())
        m_options = BuiltInOptions();
    m_chosen = static_cast<int>(m_options.size()) - 1;
}

QString PageCountOptions::ReductionWarning(int lostPages)
{
    return QString::fromUtf8(
               "设置的页数比目前的少,\r\n减少页数将使本画册\r\n后( %1 )页的图像发生\r\n不可恢复的丢失,是否继续?")
        .arg(lostPages);
}

QString PageCountOptions::MenuItemText(uint32_t pages)
{
    return QString::fromUtf8("%1页  ").arg(pages);
}

QString PageCountOptions::PageCountLabel(int pages)
{
    return QString::fromUtf8("︽ %1页  ").arg(pages);
}

PageCountChange PageCountOptions::ApplyPageCount(int index, CAlbumData& album, int currentSlot)
{
    PageCountChange change;
    change.currentSlot = currentSlot;
    if (index < 0 || index >= static_cast<int>(m_options.size()))
        return change;
    // The page count is checked while still unsigned, so a capped 4294967295 is refused instead of
    // becoming negative in the cast to int below.
    const PageCountOption& option = m_options[size_t(index)];
    // A short option line in the file gives 0 pages: an album needs one.
    if (option.pages < 1 || option.pages > uint32_t(CAlbumData::kMaxPageCount))
        return change;
    m_chosen = index;

    const int current = album.m_pageCount;
    const int wanted = static_cast<int>(option.pages);
    if (wanted == current)
        return change;
    // Going from 30 to 22 pages asks about 8 lost pages; any answer but yes returns before the
    // album is changed.
    if (wanted < current && platform::ShowMessage(ReductionWarning(current - wanted),
                                                  platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return change;

    album.SetPageCount(wanted);
    album.m_spineWidth = static_cast<int32_t>(std::min(option.spine, kMaxSpineThickness));
    album.m_basePrice = static_cast<float>(option.price);
    change.changed = true;

    // GetLastSlot is read after SetPageCount, so the current slot is compared with the shortened
    // album. A slot other than 0 that still exists needs no refresh.
    if (currentSlot == 0) {
        change.refreshCanvas = true;
    } else if (currentSlot > album.GetLastSlot()) {
        change.currentSlot = album.GetLastSlot();
        change.slotMoved = true;
        change.refreshCanvas = true;
    }
    return change;
}
