#pragma once
// A PNG file written directly with zlib at its fastest level, rows unfiltered: a chart is flat
// colour, which compresses well without the row filters Qt's writer tries on every row, and a
// report's pictures are made while the user waits. The resolution goes into the file (pHYs).
#include <QByteArray>
#include <QImage>

namespace drellow::chart {

// image as a 24-bit RGB PNG recording dotsPerInch; empty for a null image or a failure.
QByteArray encodeFastPng(const QImage &image, int dotsPerInch);

} // namespace drellow::chart
