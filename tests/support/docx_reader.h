#pragma once
// The independent reader of the report tests: python-docx, run through tests/report/read_docx.py,
// dumps a .docx as JSON (its blocks, styles, settings; see the script for the fields).
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace drellow::testing {

struct DocxDump {
    QJsonObject json;   // the reader's dump; empty when it failed
    QString error;      // why python-docx could not read the file; empty when it did
    bool ok() const { return error.isEmpty(); }
};

// Runs the reader on path (Debian's python3, which carries python3-docx, when it exists).
DocxDump readDocxDump(const QString &path);

// False where the reader cannot run beside the test: the Windows test programs (under Wine a
// Linux python3 starts, but its output never reaches the Windows side). Documents written by
// the Windows program are read back on Linux instead (tools/windows/test).
bool docxReaderAvailable();

// A document's top-level paragraphs and tables as a reader of its text sees them.
struct DocxText {
    bool read = false;
    int tables = 0;
    QStringList lines;   // every top-level paragraph, split at line breaks
};

DocxText docxText(const DocxDump &dump);

} // namespace drellow::testing

// The first statement of a test that reads a document back with python-docx.
#define DRELLOW_SKIP_WITHOUT_DOCX_READER()                                                              \
    if (!::drellow::testing::docxReaderAvailable())                                                    \
    GTEST_SKIP() << "python-docx cannot run beside this test program; the documents the Windows "      \
                    "program writes are read back on Linux"
