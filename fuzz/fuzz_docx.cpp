// The .docx document layer on arbitrary bytes. The first byte chooses what the rest is:
// even, a whole .docx (zip) opened as a template; odd, the XML of word/document.xml inside
// an otherwise sound package, which reaches the paragraph and run handling far more often
// than mutated zips do. Either way the marker operations of the report writers follow, with
// values as a project gives them: when the first byte has bit 1 set, the next 64 bytes are
// 32 UTF-16 code units of a zone name (control characters, lone surrogates, markers), inserted
// as literal text the way the reports insert zone names. When the first byte has bit 2 set,
// the repeat block's copies are filled with tables and values after the expansion, as the
// reports do.
// A main part that was well-formed XML must still be well-formed XML for a strict reader.
#include <cstdint>

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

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
    // Through the zip, as a template file is read: its parts meet the same checks (encoding,
    // sizes) as any template's.
    DocxPackage package = blankDocxPackage();
    package.parts[u"word/document.xml"_s] = bytes;
    const std::optional<QByteArray> zipped = package.toBytes(error);
    if (!zipped)
        return std::nullopt;
    return DocxDocument::fromBytes(*zipped, error);
}

// True when the bytes are XML a strict reader accepts (characters, nesting, encoding).
bool strictlyWellFormed(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

QByteArray mainPart(const QByteArray &docx)
{
    QString error;
    const auto package = DocxPackage::fromBytes(docx, &error);
    if (!package)
        return {};
    const auto part = package->parts.find(u"word/document.xml"_s);
    return part == package->parts.end() ? QByteArray() : part->second;
}

constexpr size_t ValueUnits = 32;

void exercise(DocxDocument &document, const QString &projectValue, bool checkXml, bool fillCopies)
{
    (void)document.text();
    (void)document.paragraphCount();
    (void)document.tableCount();
    const int before = document.count(u"【*"_s);

    const QString value = DocxDocument::literal(projectValue);
    const QHash<QString, QString> values{
        {u"【*项目名称*】"_s, value},
        {u"【*1-面积*】"_s, u"一\r\n二\n三"_s},
        {u"【*A*】"_s, QString()},
    };
    (void)document.replaceMarkers(values);
    // Literal values bring no markers: there are at most as many as before.
    FUZZ_CHECK(document.count(u"【*"_s) <= before);
    (void)document.replaceAll(u"a"_s, u"b\rc"_s);

    DocTable table(2, 2);
    table.setText(1, 1, value);
    table.setText(2, 2, u"y\rz"_s);
    table.merge(1, 1, 1, 2);
    (void)document.replaceWithTable(u"【*表*】"_s, table);
    (void)document.expandBlock(u"【*开始*】"_s, u"【*结束*】"_s, {u"【*1-"_s, u"【*2-"_s});
    if (fillCopies) {
        for (int copy = 1; copy <= 2; ++copy) {
            const QString number = QString::number(copy);
            (void)document.replaceWithTable(u"【*"_s + number + u"-表*】"_s, table);
            (void)document.replaceMarkers({{u"【*"_s + number + u"-项目名称*】"_s, value}});
        }
    }
    document.appendText(u"尾\r\n"_s);

    // Whatever the document became must still be a package the layer itself can open, and
    // the same package whether or not a whole-text pass read its written tables in.
    QString error;
    const std::optional<QByteArray> saved = document.toBytes(&error);
    (void)document.paragraphCount();
    FUZZ_CHECK(document.toBytes(&error) == saved);
    FUZZ_CHECK(saved.has_value());
    FUZZ_CHECK(DocxDocument::fromBytes(*saved, &error).has_value());
    if (checkXml)
        FUZZ_CHECK(strictlyWellFormed(mainPart(*saved)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool asDocumentXml = (data[0] & 1) != 0;
    size_t offset = 1;
    // Always a marker in the value: it must stay text.
    QString projectValue = u"测试项目【*项目名称*】"_s;
    if ((data[0] & 2) != 0 && size >= 1 + 2 * ValueUnits) {
        QString units(static_cast<qsizetype>(ValueUnits), Qt::Uninitialized);
        for (size_t i = 0; i < ValueUnits; ++i)
            units[qsizetype(i)] = QChar(char16_t(data[1 + 2 * i] | (data[2 + 2 * i] << 8)));
        projectValue = units + u"【*项目名称*】"_s;
        offset += 2 * ValueUnits;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data + offset), static_cast<qsizetype>(size - offset));
    QString error;
    std::optional<DocxDocument> document = openInput(bytes, asDocumentXml, &error);
    if (!document) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    const bool wasWellFormed = strictlyWellFormed(asDocumentXml ? bytes : mainPart(bytes));
    exercise(*document, projectValue, wasWellFormed, (data[0] & 4) != 0);
    return 0;
}
