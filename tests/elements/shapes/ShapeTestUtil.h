#pragma once

#include "ArchiveBytes.h"
#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "platform/Archive.h"

#include <QColor>
#include <QImage>

#include <memory>

#include <gtest/gtest.h>

namespace shape_test {

// Each test starts and ends with the environment as constructed and records
// the messages it shows.
class EnvTest : public testing::Test {
protected:
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }
    velmora::test::MessageRecorder messages;
};

// The element's own record (no class tag).
inline QByteArray Record(const platform::Serializable& object)
{
    return velmora::test::WrittenBytes([&](platform::ArchiveWriter& ar) { object.WriteRecord(ar); });
}

// The object with its class tag, as pages and groups store it.
inline QByteArray Stored(const platform::Serializable* object)
{
    return velmora::test::WrittenBytes([&](platform::ArchiveWriter& ar) { ar.WriteObject(object); });
}

// Reads a stored object back; nullptr when reading threw.
inline std::unique_ptr<CRendImage> ReadStored(const QByteArray& bytes)
{
    std::unique_ptr<CRendImage> element;
    try {
        velmora::test::ReadBytes(bytes, [&](platform::ArchiveReader& ar) { element = ar.ReadOwned<CRendImage>(); });
    } catch (const platform::ArchiveError&) {
        return nullptr;
    }
    return element;
}

inline QByteArray I32(int32_t v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

inline QByteArray F32(float v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

// Colours of new shapes: the default fill and line colours.
inline QRgb FillColour()
{
    const COLORREF c = Env().m_standardColors[7];
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

inline QRgb LineColour()
{
    const COLORREF c = Env().m_standardColors[5];
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

inline void SetFrame(CRendImage& e, float x, float y, float w, float h)
{
    e.m_frameX = x;
    e.m_frameY = y;
    e.m_frameWidth = w;
    e.m_frameHeight = h;
}

} // namespace shape_test
