#include "document/CResImage.h"

#include "document/CEnvParam.h"
#include "platform/Archive.h"
#include "platform/Messages.h"

VELMORA_IMPLEMENT_SERIAL(CResImage, 1, false)

namespace {

void reportRecordError(const platform::ArchiveError& e)
{
    if (e.isFileError())
        platform::ShowMessage(e.cause() == platform::ArchiveCause::DiskFull ? QStringLiteral("硬盘空间不足!")
                                                                            : QStringLiteral("文件格式出错，请确认后再试。"));
    else
        platform::ShowMessage(QStringLiteral("资源格式错误!"));
    Env().m_loadFailed = true;
}

} // namespace

void CResImage::WriteRecord(platform::ArchiveWriter& ar) const
{
    try {
        ar.WriteString("ver3");
        ar.WriteString(m_name);
        ar.WriteI32(m_number);
        ar.WriteI32(m_mode);
        ar.WriteI32(m_sourceKind);
    } catch (const platform::ArchiveError& e) {
        reportRecordError(e);
    }
}

void CResImage::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    try {
        ReadRecordChecked(ar, schema);
    } catch (const platform::ArchiveError& e) {
        reportRecordError(e);
    }
}

void CResImage::ReadRecordChecked(platform::ArchiveReader& ar, int)
{
    const std::string tag = ar.ReadString();
    if (tag != "ver3")
        throw platform::ArchiveError(platform::ArchiveCause::BadFormat, "picture reference form not supported");
    m_name = ar.ReadString();
    m_number = ar.ReadI32();
    m_mode = ar.ReadI32();
    m_sourceKind = ar.ReadI32();
}

void CopyResImage(const CResImage& from, CResImage& to)
{
    to.m_name = from.m_name;
    to.m_number = from.m_number;
    to.m_sourceKind = from.m_sourceKind;
    to.m_mode = from.m_mode;
}
