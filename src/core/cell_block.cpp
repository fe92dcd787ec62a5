/*
 * Turns clipboard text into rows of cells, writes such rows back as tab text or an HTML table, and
 * works out which grid cells a paste would change. The parser walks the text once and hands a
 * leading quote to a helper that either consumes the whole quoted cell or declines, which leaves
 * the quote as plain text. The tab writer quotes by the same convention, so a change to one side
 * has to be matched in the other. Planning touches no grid; it returns the writes and a count.
 */
#include "core/cell_block.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace drellow {

namespace {

bool isLineEnd(QChar c) { return c == u'\r' || c == u'\n'; }
// The end of the text counts as a separator, and testing it first keeps text[i] in range.
bool endsCell(QStringView text, qsizetype i) { return i >= text.size() || text[i] == u'\t' || isLineEnd(text[i]); }

// A quoted cell starting at text[start] == '"': its text and the index after the closing
// quote, or nothing when the quote does not close right before a separator.
std::optional<std::pair<QString, qsizetype>> quotedCell(QStringView text, qsizetype start)
{
    QString cell;
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        if (text[i] != u'"') {
            cell += text[i];
            continue;
        }
        // The doubled quote has to be tested before the closing one: in "a""b" the second quote
        // would otherwise count as closing, and the cell would be refused because no separator
        // follows.
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            cell += u'"';
            ++i;
            continue;
        }
        if (endsCell(text, i + 1))
            return std::pair{cell, i + 1};
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

CellBlock parseCellBlock(QStringView text)
{
    CellBlock block;
    QStringList row;
    QString cell;
    bool quoted = false;   // the cell's text came from quotes: keep it as it is
    auto endCell = [&] {
        row << (quoted ? cell : cell.trimmed());
        cell.clear();
        quoted = false;
    };
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        // Even a blank before the quote makes it ordinary text. When quotedCell declines, i has
        // not moved, so the quote is appended by the last branch below.
        if (c == u'"' && cell.isEmpty() && !quoted) {
            if (const auto q = quotedCell(text, i)) {
                cell = q->first;
                quoted = true;
                i = q->second;
                continue;
            }
        }
        if (c == u'\t') {
            endCell();
            ++i;
        } else if (isLineEnd(c)) {
            endCell();
            block << row;
            row.clear();
            // CR LF is one line end; taken singly, "a\r\nb" would gain a row with one empty cell
            // in the middle.
            i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
        } else {
            cell += c;
            ++i;
        }
    }
    // The last line has no line end (or the text was empty or ended by one).
    if (!text.isEmpty() && !isLineEnd(text.back())) {
        // A text ending in a tab also comes here, so "a\t" gives the two cells "a" and "".
        endCell();
        block << row;
    }
    return block;
}

QString cellBlockToTabText(const CellBlock &block)
{
    QString text;
    for (const QStringList &row : block) {
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                text += u'\t';
            const QString &cell = row.at(c);
            // A quote further inside, as in 5", stays bare because the parser treats only a
            // leading quote specially. The cell "a with its leading quote is written as """a".
            if (cell.contains(u'\t') || cell.contains(u'\n') || cell.contains(u'\r') || cell.startsWith(u'"'))
                text += u'"' + QString(cell).replace(u"\""_s, u"\"\""_s) + u'"';
            else
                text += cell;
        }
        text += u'\n';
    }
    return text;
}

QString cellBlockToHtml(const CellBlock &block)
{
    QString html = u"<html><head><meta charset=\"utf-8\"></head><body>"
                   u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">"_s;
    for (const QStringList &row : block) {
        html += u"<tr>"_s;
        for (const QString &cell : row) {
            QString escaped = cell.toHtmlEscaped();
            // Escaping came first, so these tags survive it. CR LF is replaced before the single
            // characters, or it would give two breaks.
            escaped.replace(u"\r\n"_s, u"<br>"_s).replace(u'\n', u"<br>"_s).replace(u'\r', u"<br>"_s);
            html += u"<td>"_s + escaped + u"</td>"_s;
        }
        html += u"</tr>"_s;
    }
    html += u"</table></body></html>"_s;
    return html;
}

bool isSingleValue(const CellBlock &block)
{
    return block.size() == 1 && block.constFirst().size() == 1;
}

PastePlan planPaste(const CellBlock &block, const PasteTarget &target)
{
    PastePlan plan;
    const auto columnCount = int(target.columns.size());
    auto put = [&](int row, int position, const QString &text) {
        const bool inside = row >= 0 && row < target.rowCount && position >= 0 && position < columnCount;
        // The range test must come first because columns.at needs a valid position. Without an
        // editable callback every cell is left out.
        if (!inside || !target.editable || !target.editable(row, target.columns.at(position))) {
            ++plan.leftOut;
            return;
        }
        plan.writes.append({row, target.columns.at(position), text});
    };
    if (isSingleValue(block) && !target.selection.isEmpty()) {
        auto cells = target.selection;
        std::sort(cells.begin(), cells.end());
        // std::unique drops only adjacent duplicates, hence the sort; a cell selected twice is
        // written or counted once.
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
        for (const auto &[row, position] : cells)
            put(row, position, block.constFirst().constFirst());
        return plan;
    }
    // With columns {0, 3, 4} and startPosition 2, a row of two cells writes the first to grid
    // column 4 and counts the second, at position 3, as left out.
    for (qsizetype r = 0; r < block.size(); ++r)
        for (qsizetype c = 0; c < block.at(r).size(); ++c)
            put(target.startRow + int(r), target.startPosition + int(c), block.at(r).at(c));
    return plan;
}

} // namespace drellow
