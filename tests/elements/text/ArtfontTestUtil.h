/*
 * Supplies what the art font tests share: a builder for stored record bytes, a fixture that resets
 * the global environment, and a factory for a filled art font. The builder's methods append to one
 * buffer and return the same object, so the order of a chain is the order of the bytes, with no
 * padding between fields. Numbers go in as their memory image, in the byte order of the machine
 * running the test.
 */
#pragma once

#include "Hex.h"

#include "document/CEnvParam.h"
#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmora::test {

// Builds stored records field by field.
struct RecordBytes {
    QByteArray b;
    RecordBytes& s(const std::string& t)
    {
        // One length byte comes first and no terminator follows, so "abc" is stored as 03 61 62
        // 63.
        b.append(char(t.size()));
        b.append(t.data(), qsizetype(t.size()));
        return *this;
    }
    RecordBytes& i(int32_t v) { return raw(&v, 4); }
    RecordBytes& u8(uint8_t v) { return raw(&v, 1); }
    RecordBytes& f(float v) { return raw(&v, 4); }
    RecordBytes& d(double v) { return raw(&v, 8); }
    RecordBytes& raw(const void* p, int n)
    {
        b.append(static_cast<const char*>(p), n);
        return *this;
    }
    RecordBytes& hex(const char* h)
    {
        b.append(FromHex(h));
        return *this;
    }
    RecordBytes& bytes(const QByteArray& more)
    {
        b.append(more);
        return *this;
    }
};

// Every test starts and ends with a new environment.
class ArtfontTest : public testing::Test {
protected:
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }
};

// An art font whose every character takes one style: face, LOGFONT height.
inline std::unique_ptr<CArtfont> MakeArtfont(const char* utf8, const char* faceUtf8, int height, float w, float h)
{
    auto a = std::make_unique<CArtfont>();
    a->m_text = platform::Gbk(utf8);
    a->m_frameX = 10;
    a->m_frameY = 20;
    a->m_frameWidth = w;
    a->m_frameHeight = h;
    // The text must be set before this loop, which pushes one style per byte of each line that
    // Lines() returns.
    for (const std::string& line : a->Lines()) {
        for (size_t i = 0; i < line.size(); ++i) {
            auto style = std::make_unique<CFontstyle>();
            style->SetFaceName(platform::Gbk(faceUtf8));
            style->m_font.lfHeight = height;
            style->m_fillColor = 0;
            style->m_lineDash = CFontstyle::kNoLine;
            a->m_styles.push_back(std::move(style));
        }
    }
    return a;
}

} // namespace velmora::test
