#pragma once
// What every chart of the program draws with, so the curve and the zone chart look alike in
// the window, in picture files and in the documents.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

namespace drellow::chart {

inline const QColor kGridColor(255, 128, 128);     // dotted light red
inline const QColor kAxisColor(192, 192, 192);     // silver
inline const QColor kFrameColor(128, 128, 128);    // grey
inline const QColor kSeriesColor(255, 0, 0);
inline const QColor kLabelBackground(255, 255, 225);
inline const QColor kTargetColor(0, 90, 200);      // a target, on every chart
inline const QColor kMetColor(46, 139, 87);        // a value that reaches its target
inline const QColor kShortColor(205, 55, 40);      // a value that falls short

// The font of the charts' texts: Windows' Chinese families first, then the common Linux ones
// (or, while a ScopedChartFamilies lives, its families).
QFont chartFont(int pixelSize, bool bold = false);

// For one picture: the charts' texts in other families (a PDF's font of its own), the
// families before restored when it ends.
class ScopedChartFamilies {
public:
    explicit ScopedChartFamilies(const QStringList &families);
    ~ScopedChartFamilies();
    ScopedChartFamilies(const ScopedChartFamilies &) = delete;
    ScopedChartFamilies &operator=(const ScopedChartFamilies &) = delete;

private:
    QStringList before_;
};

// The families for a PDF: the copy of Noto Sans CJK SC without radical code points (a resource
// of the chart, registered on first use; see tools/make_pdf_font.py), then chartFont's own.
QStringList pdfChartFamilies();
// The same for an SVG's font-family: "'Microsoft YaHei', 'Noto Sans CJK SC', sans-serif".
QString svgFontFamilies();

} // namespace drellow::chart
