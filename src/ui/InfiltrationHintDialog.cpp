/*
 * Composes two reference tables as HTML and shows one at a time in a text browser. showTable picks
 * the builder, and both builders assemble their lines with row(), while the soil table also uses
 * power() and range() for its coefficients. Nothing is cached: each call builds the HTML again and
 * sets caption, content and size together.
 */
#include "ui/InfiltrationHintDialog.h"

#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

// "5.7×10<sup>-8</sup>": powers of ten set as superscripts.
QString power(const char16_t *mantissa, int exponent)
{
    return QString::fromUtf16(mantissa) + u"×10<sup>"_s + QString::number(exponent) + u"</sup>"_s;
}

// Both ends carry their own power of ten: 5.7, -8, 1.16, -6 reads as 5.7×10^-8 ~ 1.16×10^-6, with
// the exponents raised.
QString range(const char16_t *m1, int e1, const char16_t *m2, int e2)
{
    return power(m1, e1) + u" ~ "_s + power(m2, e2);
}

// Cells go in as HTML without escaping, which lets superscripts through but obliges callers to
// write comparison signs as entities. An empty string still produces a cell, so the columns after
// it stay in line.
QString row(const QStringList &cells)
{
    QString html = u"<tr>"_s;
    for (const QString &cell : cells)
        html += u"<td align=\"center\">"_s + cell + u"</td>"_s;
    return html + u"</tr>"_s;
}

const QString tableStyle = u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\" width=\"100%\">"_s;

QString soilPermeabilityHtml()
{
    QString html = u"<p align=\"center\"><b>表1-3 土壤渗透系数</b></p>"_s + tableStyle;
    // The two header lines span five columns, 1 + 2 + 2, so each row() below must pass five cells.
    html += u"<tr><th rowspan=\"2\">地层</th><th colspan=\"2\">地层粒径</th>"
            "<th colspan=\"2\">渗透系数K</th></tr>"
            "<tr><th>粒径(mm)</th><th>所占重量(%)</th><th>(m/s)</th><th>(m/h)</th></tr>"_s;
    html += row({u"黏土"_s, {}, {}, u"&lt; "_s + power(u"5.7", -8), {}});
    html += row({u"粉质黏土"_s, {}, {}, range(u"5.7", -8, u"1.16", -6), {}});
    // The last column is the K range times 3600: 1.16×10^-6 m/s gives about 0.0042 m/h and
    // 5.79×10^-6 gives about 0.0208. A changed coefficient needs both columns edited.
    html += row({u"粉土"_s, {}, {}, range(u"1.16", -6, u"5.79", -6), u"0.0042 ~ 0.0208"_s});
    html += row({u"粉砂"_s, u"&gt; 0.075"_s, u"&gt; 50"_s, range(u"5.79", -6, u"1.16", -5),
                 u"0.0208 ~ 0.042"_s});
    html += row({u"细砂"_s, u"&gt; 0.075"_s, u"&gt; 85"_s, range(u"1.16", -5, u"5.79", -5),
                 u"0.042 ~ 0.208"_s});
    html += row({u"中砂"_s, u"&gt; 0.25"_s, u"&gt; 50"_s, range(u"5.79", -5, u"2.31", -4),
                 u"0.208 ~ 0.832"_s});
    html += row({u"均质中砂"_s, {}, {}, range(u"4.05", -4, u"5.79", -4), {}});
    html += row({u"粗砂"_s, u"&gt; 0.50"_s, u"&gt; 50"_s, range(u"2.31", -4, u"5.79", -4), {}});
    return html + u"</table>"_s;
}

QString infiltrationAreaHtml()
{
    QString html = u"<p align=\"center\"><b>表1-4 有效渗透面积</b></p>"_s + tableStyle;
    html += u"<tr><th>渗透面</th><th>有效渗透面积</th></tr>"_s;
    html += row({u"水平渗透面"_s, u"按投影面积计算"_s});
    html += row({u"竖直渗透面"_s, u"按有效水位高度的1/2所对应的垂直面积计算"_s});
    html += row({u"斜渗透面"_s, u"按有效水位高度的1/2所对应的斜面实际面积计算"_s});
    html += row({u"地下渗透设施的顶面"_s, u"不计"_s});
    return html + u"</table>"_s;
}

} // namespace

InfiltrationHintDialog::InfiltrationHintDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"FormInfiltrationHint"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QTextBrowser(this);
    view_->setObjectName(u"ReferenceTable"_s);
    view_->setOpenLinks(false);
    layout->addWidget(view_);
}

void InfiltrationHintDialog::showTable(ReferenceTable table)
{
    current_ = table;
    // A two-way choice: a further ReferenceTable value would show the area table until it gets a
    // branch of its own.
    const bool soil = table == ReferenceTable::SoilPermeability;
    setWindowTitle(soil ? u"土壤渗透系数取值范围"_s : u"有效渗透面积"_s);
    view_->setHtml(soil ? soilPermeabilityHtml() : infiltrationAreaHtml());
    // Size in font units so the table fits at any screen scale.
    const int em = fontMetrics().horizontalAdvance(u'中');
    // If the character is 14 pixels wide, the soil table gets 560×308 and the area table 504×168.
    resize(soil ? QSize(40 * em, 22 * em) : QSize(36 * em, 12 * em));
}

QString InfiltrationHintDialog::tableText() const
{
    // Plain text drops the superscripts, so a coefficient reads "5.7×10-8" here.
    return view_->toPlainText();
}

} // namespace drellow::ui
