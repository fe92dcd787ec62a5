#pragma once
// The unrounded numbers behind a record's results, as the calculation reached them: texts that
// show how a result was obtained print these, so that their numbers give the printed result.
#include <memory>
#include "core/project.h"

namespace drellow {

namespace detail {
struct IndicatorInputs;
}

struct IndicatorNumbers {
    double F = 0;            // area, m²
    double phi = 0, psi = 0; // area-weighted coefficients
    double phi3 = 0;         // φ at the three decimals the volumes use
    double H = 0;            // target rainfall, mm
    double V = 0;            // control volume, m³
    double U0 = 0, U = 0;    // storage without and with the facilities' safety factors, m³
    double k = 1;            // global safety fraction
    bool achievedComputed = false;   // R and P come from the storage (else both 0)
    bool estimatedFromPhi = false;   // no storage: P = (1 - φ) × 100
    double R = 0;            // achieved rainfall, mm
    double P = 0;            // achieved control rate, %
    double catchment = 0;    // the facilities' catchment areas, m²
    double SS = 0;           // SS removal, %
    double Q = 0;            // pollution removal, %
    double green = 0, sunkenGreen = 0, paving = 0, hard = 0, greenRoof = 0, roof = 0;   // m²
};

// The project's inputs of the calculation, read once; numbers() recomputes one record.
class IndicatorNumberSource {
public:
    explicit IndicatorNumberSource(const ProjectModel &project);
    IndicatorNumbers numbers(const ZoneRecord &record) const;
    const QString &safetyText() const { return safetyText_; }

private:
    std::shared_ptr<const detail::IndicatorInputs> inputs_;
    QString safetyText_;
};

} // namespace drellow
