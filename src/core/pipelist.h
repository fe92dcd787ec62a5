#pragma once
// Lists of texts joined with '|' under double-quote quoting.
//
// Strict: catalog values and rows split in memory; an item is quoted when it holds '|' or '"'.
// Loose: rows taken from a zone's runoff grid, zone rows in project files and the database's
// control-rate text; an item is also quoted when it holds a blank or a control character, and
// reading skips blanks around items (an unquoted blank also ends an item).
#include <QString>
#include <QStringList>

namespace drellow {

QStringList splitStrict(QStringView text);
// At most maxItems + 1 items, as splitLoose(text, maxItems).
QStringList splitStrict(QStringView text, qsizetype maxItems);
QString joinStrict(const QStringList &items);

QStringList splitLoose(QStringView text);
// Reads at most maxItems + 1 items and stops: enough to use the first maxItems, or to tell
// that there are more, without building a list as long as the text.
QStringList splitLoose(QStringView text, qsizetype maxItems);
QString joinLoose(const QStringList &items);

// The items of a list one at a time, for readers that keep few of them (a project's cells are
// mostly texts seen before): an item is shown where it stands in the text, or, when it held
// doubled quotes, in the reader's own buffer, so a view is valid until the next call (and as
// long as the text).
class PipeListReader {
public:
    PipeListReader(QStringView text, bool strict);
    // The next item; false at the end of the list.
    bool next(QStringView &item);

private:
    void skipBlanks();
    QStringView readQuoted();

    QStringView text_;
    qsizetype pos_ = 0;
    bool strict_;
    bool trailingEmpty_ = false;   // the text ended with a delimiter: one empty item follows
    QString unquoted_;
};

} // namespace drellow
