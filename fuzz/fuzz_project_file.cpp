// Project files on arbitrary bytes: decoding and reading the file, filling a project's zones
// from it, a full calculation run, and the file written back from the result reading again.
#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/calculation.h"
#include "core/project.h"
#include "core/textfile.h"
#include "data/lid_catalog.h"
#include "data/project_file.h"
#include "data/runoff_catalog.h"
#include "fuzz_support.h"

using namespace drellow;
using namespace Qt::StringLiterals;

namespace {

// The catalogs the program ships (from the build's program folder), loaded once.
struct Catalogs {
    QStringList runoff;
    QStringList lid;
    Catalogs()
    {
        const QString folder = QString::fromUtf8(DRELLOW_PROGRAM_FOLDER);
        (void)loadRunoffConfig(runoffConfigPath(folder, defaultRunoffConfigName()), runoff);
        (void)loadLidCatalog(lidCatalogPath(folder), lid);
    }
};

const Catalogs &catalogs()
{
    static const Catalogs instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const ProjectFileReadResult read = parseProjectLines(decodeTextLines(bytes).lines);
    if (!read.ok()) {
        FUZZ_CHECK(!read.message.isEmpty());
        return 0;
    }

    // As opening a project does: the stored safety factor and target as they are, the zones
    // from the file, then a calculation.
    ProjectModel model;
    model.runoffCatalog = catalogs().runoff;
    model.lidCatalog = catalogs().lid;
    model.controlRateTable = {u"75=19.6"_s, u"80=24.1"_s, u"85=30.2"_s, u"90=39.5"_s};
    model.province = read.data.province;
    model.city = read.data.city;
    model.runoffConfigName = read.data.runoffConfigName;
    model.safeRateText = read.data.safeRateText;
    model.targetRateText = read.data.targetRateText;
    model.targetRainText = u"30.2"_s;
    applyProjectZones(model, read.data);
    const RunOutcome outcome = runCalculation(model);
    if (!outcome.stopped)
        (void)combineSitePollutionRemoval(model.zones);
    // Whatever the cells hold, no computed result is infinite or not a number (the two target
    // entries are the file's own texts).
    for (qsizetype z = 0; z < model.zones.count(); ++z) {
        for (const ResultList::Entry &entry : model.zones.record(z).results) {
            if (entry.result != Indicator::TargetRate && entry.result != Indicator::TargetRainfall)
                FUZZ_CHECK(!entry.value.contains(u"INF"_s) && !entry.value.contains(u"NAN"_s));
        }
    }

    // What the program would save reads back with the same zones.
    const QStringList lines = projectFileLines(model);
    const ProjectFileReadResult again =
        parseProjectLines(decodeTextLines(encodeTextLines(lines, projectFileEncoding(lines))).lines);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.data.zones.size() == read.data.zones.size());
    for (qsizetype i = 0; i < read.data.zones.size(); ++i)
        FUZZ_CHECK(again.data.zones[i].name == read.data.zones[i].name);
    return 0;
}
