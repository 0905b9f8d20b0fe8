/*
 * Decides whether to fetch a newer update pack or to start the updater, and carries the decision
 * out. Decide() works only from its input, while Run() gathers that input from the environment,
 * the settings and the service, and calls Decide() first without pending resources, then, if no
 * download is due, with their count. A pack download thus ends the check before resources are
 * counted.
 */
#include "app/UpdateCheck.h"

#include "document/CEnvParam.h"
#include "platform/SettingsStore.h"

#include <QStringList>

const char* const UpdateCheck::kProgramReleaseDate = "2026-12-18";

namespace {

// The decimal value of a text, as a C string-to-integer conversion reads it.
int leadingInt(const std::string& text)
{
    // Text after the digits is ignored, so "12b" gives 12; text without a leading number, or a
    // number too large for int, throws and gives 0.
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

} // namespace

UpdateDecision UpdateCheck::Decide(const UpdateCheckInput& in)
{
    UpdateDecision d;
    // The higher of the two local versions counts: with 5 in memory and "7" stored, a service
    // version of 7 starts no download and 8 does.
    int best = in.packVersion;
    if (in.storedPackVersion) {
        const int stored = leadingInt(in.storedPackVersion->toStdString());
        if (stored > best)
            best = stored;
    }
    const int updated = in.storedUpdated ? leadingInt(in.storedUpdated->toStdString()) : 0;
    if (in.serviceAnswered) {
        const int n = leadingInt(in.newestPackVersion);
        if (best < n) {
            d.download = true;
            d.packVersion = n;
            return d;
        }
    }
    // Plain byte-wise comparisons, as the service's texts are compared.
    const bool newer = in.serviceVersion > in.programVersion || in.serviceDate > in.programDate;
    const int pending = in.serviceAnswered ? in.pendingResources : 0;
    d.newer = newer ? 1 : 0;
    // An UPDATED value that reads as nonzero keeps the updater from starting, though newer is
    // still reported.
    d.startUpdater = (newer || pending > 0) && updated == 0;
    return d;
}

UpdateDecision UpdateCheck::Run(const Actions& actions)
{
    CEnvParam& env = Env();
    const QString key = QString::fromLatin1(CEnvParam::kSettingsKey);
    const auto stored = [&key](const char* name) -> std::optional<QString> {
        const QString value = QString::fromLatin1(name);
        if (!platform::SettingsStore::HasValue(key, value))
            return std::nullopt;
        return platform::SettingsStore::GetString(key, value).left(260);
    };
    UpdateCheckInput in;
    in.packVersion = env.m_updatePackVersion;
    in.storedPackVersion = stored("UPDATEPACKVERSION");
    in.storedUpdated = stored("UPDATED");
    in.serviceAnswered = env.m_systemInfo.found != 0;
    if (in.serviceAnswered && actions.serviceVersionOf)
        in.newestPackVersion = actions.serviceVersionOf(kUpdatePackRow);
    in.serviceVersion = env.m_systemInfo.versionText;
    in.serviceDate = env.m_systemInfo.releaseDate;
    in.programVersion = env.m_programVersion;
    in.programDate = kProgramReleaseDate;
    const UpdateDecision first = Decide(in);
    if (first.download) {
        if (actions.downloadPack)
            actions.downloadPack(first.packVersion);
        return first;
    }
    // Resources are counted only when the pack is current.
    if (in.serviceAnswered && actions.pendingResources)
        in.pendingResources = actions.pendingResources();
    const UpdateDecision d = Decide(in);
    // newer can be 0 here, when only pending resources call for the updater; the argument is then
    // "3,0".
    if (d.startUpdater && actions.startSigned)
        actions.startSigned(env.m_programFolder + QStringLiteral("update.exe"),
                            {QStringLiteral("%1,%2").arg(kProductId).arg(d.newer)});
    return d;
}
