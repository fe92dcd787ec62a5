/*
 * Keeps the ordered list of indicators behind the results grid and derives the row captions from
 * it, so a caption and its indicator share the same index.
 */
#include "core/result_captions.h"

using namespace Qt::StringLiterals;

namespace drellow {

QString resultGridNameHeader() { return u"指标"_s; }
QString resultGridValueHeader() { return u"值"_s; }

const std::vector<Indicator> &resultGridEntries()
{
    using enum Indicator;
    static const std::vector<Indicator> entries{
        TargetRate, TargetRainfall, SunkenGreenShare, PavingShare, GreenRoofShare, SiteArea,
        RainfallCoefficient, FlowCoefficient, ControlVolume, ControlVolumePerArea, Storage,
        StoragePerArea, AchievedRainfall, AchievedRate, Shortfall, SsRemoval, PollutionRemoval,
        StoragePerHardArea,
    };
    return entries;
}

const QStringList &resultGridCaptions()
{
    // Built once, on the first call, by walking resultGridEntries(), so an entry added or moved
    // there takes its caption along.
    static const QStringList captions = [] {
        QStringList names;
        for (const Indicator r : resultGridEntries())
            names.append(resultName(r));
        return names;
    }();
    return captions;
}

} // namespace drellow
