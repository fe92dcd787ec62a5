// The .docx document layer on arbitrary bytes. The first byte chooses what the rest is:
// even, a whole .docx (zip) opened as a template; odd, the XML of word/document.xml inside
// an otherwise sound package, which reaches the paragraph and run handling far more often
// than mutated zips do. Either way the marker operations of the report writers follow.
#include <cstdint>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include "report/blank_docx.h"
#include "report/doc_table.h"
#include "report/docx_document.h"
#include "report/docx_package.h"
#include "fuzz_support.h"

using namespace drellow;
using namespace Qt::StringLiterals;

namespace {

std::optional<DocxDocument> openInput(const QByteArray &bytes, bool asDocumentXml, QString *error)
{
    if (!asDocumentXml)
        return DocxDocument::fromBytes(bytes, error);
    DocxPackage package = blankDocxPackage();
    package.parts[u"word/document.xml"_s] = bytes;
    return DocxDocument::fromPackage(std::move(package), error);
}

void exercise(DocxDocument &document)
{
    (void)document.text();
    (void)document.paragraphCount();
    (void)document.tableCount();
    (void)document.count(u"【*"_s);

    const QHash<QString, QString> values{
        {u"【*项目名称*】"_s, u"测试项目"_s},
        {u"【*1-面积*】"_s, u"一\r\n二\n三"_s},
        {u"【*A*】"_s, QString()},
    };
    (void)document.replaceMarkers(values);
    (void)document.replaceAll(u"a"_s, u"b\rc"_s);

    DocTable table(2, 2);
    table.setText(1, 1, u"x"_s);
    table.setText(2, 2, u"y\rz"_s);
    table.merge(1, 1, 1, 2);
    (void)document.replaceWithTable(u"【*表*】"_s, table);
    (void)document.expandBlock(u"【*开始*】"_s, u"【*结束*】"_s, {u"【*1-"_s, u"【*2-"_s});
    document.appendText(u"尾\r\n"_s);

    // Whatever the document became must still be a package the layer itself can open.
    QString error;
    const std::optional<QByteArray> saved = document.toBytes(&error);
    FUZZ_CHECK(saved.has_value());
    FUZZ_CHECK(DocxDocument::fromBytes(*saved, &error).has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool asDocumentXml = (data[0] & 1) != 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    QString error;
    std::optional<DocxDocument> document = openInput(bytes, asDocumentXml, &error);
    if (!document) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    exercise(*document);
    return 0;
}
