#pragma once
// A line chart as Word draws it itself (a DrawingML chart part with its values), put in place
// of a marker: no picture to render, so the command line writes it without a display.
#include <optional>
#include <QList>
#include <QString>

namespace drellow {

class DocxDocument;

struct DocxLineChart {
    QString xTitle, yTitle;
    QString seriesName;
    QList<double> x, y;
    std::optional<double> reference;   // a dashed line across at this value, over the x values
    QString referenceName;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 100;
};

// Replaces every occurrence of marker with the chart (about 15 × 7.5 cm); the number replaced.
int replaceMarkerWithChart(DocxDocument &document, QStringView marker, const DocxLineChart &chart);

} // namespace drellow
