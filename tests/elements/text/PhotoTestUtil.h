/*
 * Builds the common ground for photo tests: an image file with known colours, an element that
 * refers to it, and a temporary storage set as the document's working storage. Tear-down detaches
 * what is shared between tests before the fixture's members go.
 */
#pragma once

#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "imaging/DecodedPictureCache.h"
#include "platform/Gbk.h"
#include "platform/NamedStorage.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velmora::test {

// A 200 x 100 photo of four coloured quarters (green, red / blue, yellow) in
// a file, a photo element showing it whole, and a working storage.
class PhotoTest : public testing::Test {
protected:
    static constexpr QRgb kGreen = 0xFF00FF00, kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        storage = platform::NamedStorage::CreateTemporary();
        SetDocumentWorkingStorage(storage.get());
        QImage photo(200, 100, QImage::Format_RGB32);
        QPainter p(&photo);
        p.fillRect(0, 0, 100, 50, QColor(kGreen));
        p.fillRect(100, 0, 100, 50, QColor(kRed));
        p.fillRect(0, 50, 100, 50, QColor(kBlue));
        p.fillRect(100, 50, 100, 50, QColor(kYellow));
        // The painter has to let go of the image before it is saved.
        p.end();
        const QString path = folder.path() + QStringLiteral("/quarters.png");
        ASSERT_TRUE(photo.save(path, "PNG"));
        element = std::make_unique<CRendImage>();
        element->m_kind = kElementPhoto;
        element->m_name = platform::LocalPathToStored(path);
        element->m_storageKind = kImageFromFile;
        element->m_frameX = 10;
        element->m_frameY = 10;
        element->m_frameWidth = 400;
        element->m_frameHeight = 200;
        element->m_pixelWidth = 200;
        element->m_pixelHeight = 100;
        // Photo, crop and fit sizes are equal, so nothing is cut off; at 400 units for 200 pixels,
        // a pixel is two units.
        element->m_photoWidth = element->m_cropWidth = element->m_fitWidth = 400;
        element->m_photoHeight = element->m_cropHeight = element->m_fitHeight = 200;
    }
    void TearDown() override
    {
        // The document was given a plain pointer, and the storage is destroyed with the fixture
        // right after this.
        SetDocumentWorkingStorage(nullptr);
        // Stream names repeat from test to test, so a picture decoded earlier must not be served
        // for a new one.
        DecodedPictureCache::Instance().Clear();
        Env().ResetToConstructed();
    }

    // Declared first, so it is destroyed last and the photo file outlives the element that names
    // it. The folder is deleted with it.
    QTemporaryDir folder;
    std::unique_ptr<platform::NamedStorage> storage;
    std::unique_ptr<CRendImage> element;
};

} // namespace velmora::test
