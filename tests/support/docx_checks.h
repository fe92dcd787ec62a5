#pragma once
// The .docx reader for GoogleTest tests: a file python-docx cannot read fails the test.
#include <gtest/gtest.h>

#include "docx_reader.h"

namespace drellow::testing {

inline DocxDump readDocxChecked(const QString &path)
{
    DocxDump dump = readDocxDump(path);
    if (!dump.ok())
        ADD_FAILURE() << dump.error.toStdString();
    return dump;
}

inline DocxText readDocxText(const QString &path)
{
    return docxText(readDocxChecked(path));
}

} // namespace drellow::testing
