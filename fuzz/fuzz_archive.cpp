// Reads arbitrary bytes as a stored object with every registered class of the
// program, so each record reader meets damaged input.
#include "platform/Archive.h"
#include "platform/Messages.h"

#include <QBuffer>
#include <QGuiApplication>

#include <memory>

// Treats the input as a run of stored objects and reads them one after another until the bytes run
// out, a null object comes back or the reader throws.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static const auto app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        platform::SetMessageHandler([](const QString&, unsigned type, const QString&) {
            return platform::DefaultResult(type);
        });
        return std::make_unique<QGuiApplication>(argc, argv);
    }();

    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // QBuffer works on the array it is given without copying it, so bytes has to outlive buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    platform::ArchiveReader ar(buffer);
    try {
        while (ar.Remaining() > 0) {
            bool created = false;
            platform::Serializable* object = ar.ReadObject(&created);
            // Frees the object only when this call made it, which is what created tells.
            if (created)
                delete object;
            if (!object)
                break;
        }
    } catch (const platform::ArchiveError&) {
    }
    return 0;
}
