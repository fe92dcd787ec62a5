// Text decoding, key files, pipe lists and number parsing/formatting on arbitrary bytes:
// nothing may crash, and the cheap round trips must hold.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "core/keyfile.h"
#include "core/numbers.h"
#include "core/pipelist.h"
#include "core/textfile.h"
#include "fuzz_support.h"

using namespace drellow;
using namespace Qt::StringLiterals;

namespace {

const QStringList &formatPatterns()
{
    // Built at the first call and kept, since the patterns are needed again for each number found.
    static const QStringList patterns{u"###0.##"_s,  u"###0.###"_s, u"###0.#####"_s, u"###0.##%"_s,
                                      u"0.00"_s,     u"0.000"_s,    u"###.##"_s};
    return patterns;
}

// The value may be NaN or infinite when it comes from the raw input bytes. The formatters must
// cope with that too.
void formatEverything(double value)
{
    for (const QString &pattern : formatPatterns())
        (void)formatFloat(pattern, value);
    const QString general = formatGeneral(value);
    // NaN and infinities are formatted but not read back, as checkNumbers holds parseNumber to
    // finite results.
    if (std::isfinite(value))
        FUZZ_CHECK(parseNumber(general).has_value());
    for (int decimals = 0; decimals <= 6; ++decimals) {
        (void)formatFixed(value, decimals);
        (void)roundHalfUp(value, decimals);
    }
}

// A split may drop details of the original text, so the line itself is not the measure. The fields
// of the first split are, and they must survive a join and a second split.
void checkPipeLists(const QString &line)
{
    const QStringList strict = splitStrict(line);
    FUZZ_CHECK(splitStrict(joinStrict(strict)) == strict);
    const QStringList loose = splitLoose(line);
    FUZZ_CHECK(splitLoose(joinLoose(loose)) == loose);
}

// The list is taken by value because setKeyValue changes it.
void checkKeys(QStringList lines)
{
    for (const QString &line : std::as_const(lines)) {
        // Key and value must part at one equals sign and lose nothing, even with several in the
        // line. Lines without one have nothing to rebuild.
        if (line.contains(u'='))
            FUZZ_CHECK(lineKey(line) + u'=' + lineValue(line) == line);
        (void)hasKey(lines, lineKey(line));
    }
    // For the lines "a=1" and "b=2" this stores the whole text "b=2" under the key "a", so a value
    // holding an equals sign must also come back intact.
    if (!lines.isEmpty()) {
        const QString key = lineKey(lines.first());
        const QString value = lines.last();
        setKeyValue(lines, key, value);
        FUZZ_CHECK(keyValue(lines, key) == value);
    }
}

void checkNumbers(const QString &line)
{
    (void)isNumber(line);
    (void)parseInteger(line);
    (void)numberOr(line, 0);
    if (const std::optional<double> number = parseNumber(line)) {
        // Digits too large for a double must be refused, not returned as infinity.
        FUZZ_CHECK(std::isfinite(*number));
        formatEverything(*number);
    }
    (void)formatMessage(line, {u"文字"_s, 1.5, 42, -0.0});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // The raw bytes as a double too, so NaN, infinities and denormals reach the formatters.
    if (size >= sizeof(double)) {
        // Copied with memcpy because the input has no promised alignment for a double.
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        formatEverything(raw);
    }

    const TextLines decoded = decodeTextLines(bytes);
    // A Unicode file written from the lines reads back as the same lines.
    const TextLines again = decodeTextLines(encodeTextLines(decoded.lines, TextEncoding::Utf16LE));
    FUZZ_CHECK(again.lines == decoded.lines);
    (void)encodeTextLines(decoded.lines, TextEncoding::Gbk);
    (void)encodeTextLines(decoded.lines, TextEncoding::Utf8Bom);

    for (const QString &line : decoded.lines) {
        const QString trimmed = trimText(line);
        // A second trim must find nothing more to remove.
        FUZZ_CHECK(trimText(trimmed) == trimmed);
        (void)trimLeftText(line);
        (void)trimRightText(line);
        checkPipeLists(line);
        checkNumbers(line);
    }
    checkKeys(decoded.lines);
    return 0;
}
