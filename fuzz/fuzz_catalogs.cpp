// The side files on arbitrary bytes. The first byte chooses the reader: 0 the custom
// control-rate file, 1 a runoff-surface configuration, 2 the LID catalog, 3 options.ini.
// Each reader's output, written back by its writer, must read back the same.
#include <algorithm>
#include <cstdint>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/keyfile.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "data/custom_control_rates.h"
#include "data/lid_catalog.h"
#include "data/options.h"
#include "data/regions.h"
#include "data/runoff_catalog.h"
#include "fuzz_support.h"

using namespace drellow;
using namespace Qt::StringLiterals;

namespace {

// Sends lines through file bytes and back. The encoding passed in is a wish: encodingKeepingText
// sees the lines first, and its answer is the one used.
QStringList roundTrip(const QStringList &lines, TextEncoding encoding)
{
    return decodeTextLines(encodeTextLines(lines, encodingKeepingText(lines, encoding))).lines;
}

void customRates(const QByteArray &bytes)
{
    const TextLines file = decodeTextLines(bytes);
    for (const QString &line : file.lines) {
        const QStringList fields = customLineFields(line);
        if (fields.size() < 2)
            continue;
        (void)customLineMatches(line, fields[0], fields[1]);
        (void)controlRateTableFromText(line);
        // Fields 0 and 1 serve as the names, so pairs start at index 2. A line of just two fields
        // gives an empty list, which is still sorted and written.
        QList<RatePair> pairs;
        for (qsizetype i = 2; i < fields.size(); ++i)
            pairs.append({lineKey(fields[i]), lineValue(fields[i])});
        // The line the editor would save for these pairs keeps its names through a file.
        const QString saved = customRateLine(fields[0], fields[1], sortControlRatePairs(pairs));
        // A CR or LF inside the text would make two lines of it on reading, and a surrogate may
        // stand alone, which has no valid encoded form. Such text is left out of the check.
        const bool oneLine = std::none_of(saved.begin(), saved.end(), [](QChar c) {
            return c == u'\r' || c == u'\n' || c.isSurrogate();
        });
        if (oneLine)
            FUZZ_CHECK(roundTrip({saved}, file.encoding) == QStringList{saved});
    }
}

void runoffConfig(const QByteArray &bytes)
{
    const RunoffConfig config = parseRunoffConfig(decodeTextLines(bytes).lines);
    // The index runs over kinds, whatever the length of the other two lists.
    for (qsizetype i = 0; i < config.kinds.size(); ++i) {
        (void)alignedItem(config.rainfallDefaults, i);
        (void)alignedItem(config.flowRanges, i);
    }
    const QStringList lines = runoffConfigLines(config);
    const QStringList back = roundTrip(lines, TextEncoding::Gbk);
    // GBK cannot hold every character, so the configurations are compared only when the lines
    // themselves came back unchanged. A loss in encoding then does not count against the parser.
    if (back == lines) {
        const RunoffConfig again = parseRunoffConfig(back);
        FUZZ_CHECK(again.kinds == config.kinds);
        FUZZ_CHECK(again.defaultKinds == config.defaultKinds);
    }
}

void lidCatalog(const QByteArray &bytes)
{
    const QStringList catalog = decodeTextLines(bytes).lines;
    const QList<LidMenuEntry> entries = lidMenuEntries(catalog);
    for (const LidMenuEntry &entry : entries) {
        // Each tag offered in the menu must lead to a facility in the same catalog. The lookup by
        // name only has to return.
        FUZZ_CHECK(lidFacilityForTag(catalog, entry.tag).has_value());
        (void)lidTagForName(catalog, entry.facility.name);
    }
    const QList<QStringList> rows = lidEditorRows(catalog);
    for (const QStringList &row : rows)
        FUZZ_CHECK(row.size() == 4);
    (void)lidCatalogLines(rows);
}

void optionsFile(const QByteArray &bytes)
{
    (void)parseOptions(bytes);
    // The two sets are opposites, so each flag is saved once as true and once as false over the
    // same bytes. A writer that left an old value in place would fail one of the rounds.
    for (const Options options : {Options{false, true}, Options{true, false}}) {
        const QByteArray saved = optionsFileBytes(bytes, options);
        const Options back = parseOptions(saved);
        FUZZ_CHECK(back.showFlowCoefficient == options.showFlowCoefficient);
        FUZZ_CHECK(back.autoRelateAddLid == options.autoRelateAddLid);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The byte that chose the reader is cut off, so a one-byte input gives the reader an empty
    // file.
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    // The remainder gives each byte value a reader: 6 goes to the LID catalog, as 6 % 4 = 2.
    switch (data[0] % 4) {
    case 0: customRates(bytes); break;
    case 1: runoffConfig(bytes); break;
    case 2: lidCatalog(bytes); break;
    default: optionsFile(bytes); break;
    }
    return 0;
}
