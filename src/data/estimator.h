#pragma once
// The estimate of the interpolation dialog: a design rainfall for a typed control rate, by
// linear interpolation between neighbouring pairs or extrapolation from the end pairs.
#include <optional>
#include <QString>
#include <QStringList>

namespace drellow {

struct EstimateOutcome {
    // Set when the rate field must change ("100" above 100, "0" below 0).
    std::optional<QString> rateText;
    // Set when the rainfall field gets a new text; nothing means it keeps what it had.
    std::optional<QString> rainfallText;
};

// The estimate for the text of the rate field (Edit1Change). rateTable holds "rate=rain"
// entries in ascending order of rate. Numbers are fixed-point with four decimals; the result is
// shown with "###.##", or "0" when negative. Bad input gives no estimate.
EstimateOutcome estimateRainfall(const QString &rateText, const QStringList &rateTable,
                                 bool autoInterpolate = true);

} // namespace drellow
