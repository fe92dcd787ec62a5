#pragma once
// Writing the catalog files, and the number check that keeps a typo out of a catalog every
// later zone inherits.
#include <optional>
#include <QList>
#include <QString>
#include <QStringList>

namespace drellow {

// Writes a catalog file through OutputFile in the encoding the existing file was read with
// (byte-order mark, else GBK); a new file is GBK. Text that GBK cannot hold is written as
// UTF-8 with a byte-order mark instead of being replaced by question marks. CR LF after every
// line. False with the reason when the file cannot be written; the old file is then unchanged.
bool writeCatalogFile(const QString &path, const QStringList &lines, QString *error = nullptr);

// A cell the editors refuse to save.
struct CatalogCellProblem {
    int row = -1;      // index into the rows
    int column = -1;
    QString message;   // names the row's name and the column
};

// The first cell of the numeric columns that is neither blank nor a number, row by row.
// headers are the grid's column headers; what names the row kind in the message
// ("汇水面" or "LID设施").
std::optional<CatalogCellProblem> findNonNumericCell(const QList<QStringList> &rows,
                                                     const QList<int> &numericColumns,
                                                     const QStringList &headers, const QString &what);

} // namespace drellow
