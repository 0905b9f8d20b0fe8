#include "platform/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform {

namespace {

// One converter per direction and thread: opening one costs far more than
// converting a file name, and a converter carries state, so threads never
// share one.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get()
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // back to the initial shift state
        return m_cd;
    }

private:
    iconv_t m_cd;
};

// Bytes it cannot convert become `replacement` so that damaged text never
// stops a reader.
std::string convert(Converter& converter, const char* data, size_t size, size_t unitSize,
                    std::string_view replacement)
{
    if (!converter.ok())
        throw std::runtime_error("iconv cannot convert text");
    iconv_t cd = converter.get();
    std::string out;
    out.resize(size * 4 + 16);
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    size_t done = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + done;
        size_t outLeft = out.size() - done;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        done = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else { // EILSEQ or EINVAL: skip one unit
            size_t skip = std::min(unitSize, inLeft);
            // A character outside the BMP is one replacement, not two.
            if (unitSize == 2 && inLeft >= 4) {
                const auto high = static_cast<unsigned char>(in[1]);
                if (high >= 0xD8 && high <= 0xDB)
                    skip = 4;
            }
            in += skip;
            inLeft -= skip;
            if (done + replacement.size() > out.size())
                out.resize(out.size() * 2 + replacement.size());
            out.replace(done, replacement.size(), replacement);
            done += replacement.size();
        }
    }
    out.resize(done);
    return out;
}

} // namespace

std::string ToGbk(const QString& text)
{
    return Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

std::string Utf16ToGbk(std::u16string_view text)
{
    if (text.empty())
        return {};
    thread_local Converter toGbk("GBK", "UTF-16LE");
    return convert(toGbk, reinterpret_cast<const char*>(text.data()), text.size() * 2, 2, "?");
}

QString FromGbk(std::string_view gbk)
{
    if (gbk.empty())
        return {};
    thread_local Converter fromGbk("UTF-8", "GBK");
    const std::string utf8 = convert(fromGbk, gbk.data(), gbk.size(), 1, "\xEF\xBF\xBD");
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string Gbk(const char* utf8)
{
    return ToGbk(QString::fromUtf8(utf8));
}

QString StoredPathToLocal(std::string_view storedGbk)
{
    // The system's calls would end the name at the NUL and reach another file.
    if (storedGbk.find('\0') != std::string_view::npos)
        return {};
    QString path = FromGbk(storedGbk);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

std::string LocalPathToStored(const QString& path)
{
    QString stored = path;
    stored.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return ToGbk(stored);
}

} // namespace platform
