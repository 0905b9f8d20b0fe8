/*
 * Converts between hex text and bytes, so that tests can compare binary data in readable form.
 */
#include "Hex.h"

namespace velmora::test {

QByteArray FromHex(const char* hex)
{
    QByteArray compact(hex);
    compact.replace(' ', "").replace('\n', "");
    return QByteArray::fromHex(compact);
}

std::string ToHex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

} // namespace velmora::test
