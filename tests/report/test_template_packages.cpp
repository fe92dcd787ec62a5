// Template archives made by hand, entry by entry: names that climb out of the package, name a
// drive or the root; an entry twice; a wrong sum; a main part in UTF-16 or another encoding.
// Each is refused with a message that names the entry, or read as it is meant.
#include "docx_test_support.h"

#include <QStringEncoder>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::docxtest;

namespace {

// The checksum zip uses, worked out bit by bit: start with all ones, shift right, and invert at
// the end. Slow, but the entries here are small.
quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte of 0x80 or above would otherwise be
        // extended with ones and spoil the upper 24 bits. Below, 0u - (crc & 1u) is a mask of all
        // ones or zero, so the polynomial is applied only when the low bit is set.
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Zip numbers are stored low byte first, whatever the machine: 0x0800 becomes the bytes 00 08.
void append16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// Low half first, so the signature 0x04034b50 comes out as 50 4b 03 04, which begins with the
// letters PK.
void append32(QByteArray &out, quint32 v)
{
    append16(out, quint16(v & 0xFFFF));
    append16(out, quint16(v >> 16));
}

// The name is kept as bytes and goes into the archive unchecked, so a test can write one that no
// ordinary zip tool would.
struct RawEntry {
    QByteArray name;
    QByteArray data;
    bool wrongCrc = false;
};

// A zip archive of stored entries exactly as given (libzip would not write these names twice).
QByteArray rawZip(const QList<RawEntry> &entries)
{
    QByteArray zip;
    QByteArray central;
    for (const RawEntry &entry : entries) {
        // Flipping one bit is enough for a mismatch. The wrong sum goes into both headers, so they
        // agree with each other and differ only from the data.
        const quint32 crc = crc32Of(entry.data) ^ (entry.wrongCrc ? 1u : 0u);
        // The local header and the central directory record share most fields in the same order.
        // The record adds its own, and ends with the offset of the entry's local header.
        const auto header = [&](QByteArray &out, bool local, quint32 offset) {
            append32(out, local ? 0x04034b50u : 0x02014b50u);
            if (!local)
                append16(out, 20);   // made by
            append16(out, 20);       // needed
            append16(out, 0x0800);   // names in UTF-8
            append16(out, 0);        // stored
            append16(out, 0);
            append16(out, 0x2821);   // a date
            append32(out, crc);
            // Compressed and uncompressed size, equal because the data is stored as it is.
            append32(out, quint32(entry.data.size()));
            append32(out, quint32(entry.data.size()));
            append16(out, quint16(entry.name.size()));
            append16(out, 0);
            if (!local) {
                append16(out, 0);
                append16(out, 0);
                append16(out, 0);
                append32(out, 0);
                append32(out, offset);
            }
            out += entry.name;
        };
        // Taken before the local header is appended, since the directory must point at the
        // header's first byte.
        const quint32 offset = quint32(zip.size());
        header(zip, true, 0);
        zip += entry.data;
        header(central, false, offset);
    }
    // Also taken before appending: the end record has to give the place where the directory
    // starts.
    const quint32 centralAt = quint32(zip.size());
    zip += central;
    append32(zip, 0x06054b50u);
    append16(zip, 0);
    append16(zip, 0);
    // The count is written twice, for this disk and for the whole archive, which has one disk.
    append16(zip, quint16(entries.size()));
    append16(zip, quint16(entries.size()));
    append32(zip, quint32(central.size()));
    append32(zip, centralAt);
    append16(zip, 0);
    return zip;
}

// The blank package's entries with changes: extra entries, and a main part of its own.
QList<RawEntry> blankEntries(const QByteArray &mainPart = QByteArray())
{
    // An empty argument keeps the package's own main part; otherwise only word/document.xml is
    // replaced, so a failure can be traced to that part.
    QList<RawEntry> entries;
    const DocxPackage package = packageWithBody(para(u"模版正文【*占地面积(m2)*】"_s));
    for (const auto &[name, data] : package.parts)
        entries.append({name.toUtf8(), name == u"word/document.xml" && !mainPart.isEmpty() ? mainPart : data});
    return entries;
}

// The same part that blankEntries() uses by default, for tests that change its encoding and hand
// it back.
QByteArray mainPartText()
{
    return packageWithBody(para(u"模版正文【*占地面积(m2)*】"_s)).parts.at(u"word/document.xml"_s);
}

} // namespace

TEST(TemplatePackages, UnsafeRepeatedAndDamagedEntriesAreRefusedByName)
{
    struct Case { const char *name; QList<RawEntry> extra; QString messagePart; };
    // Each case adds one bad entry to an otherwise good package. The repeated ones come after the
    // original, so neither keeping the first nor keeping the last would be accepted.
    const Case cases[] = {
        {"climbing out", {{"../../x", "evil"}}, u"“../../x”不是包内的相对路径"_s},
        {"climbing out from inside", {{"word/../../x", "evil"}}, u"“word/../../x”"_s},
        {"a drive", {{"C:\\x", "evil"}}, u"“C:\\x”"_s},
        {"a drive with a slash", {{"c:/x", "evil"}}, u"“c:/x”"_s},
        {"the root", {{"/etc/x", "evil"}}, u"“/etc/x”"_s},
        {"the main part twice", {{"word/document.xml", "<w:document/>"}}, u"“word/document.xml”在压缩包中出现了不止一次"_s},
        {"twice by letter case", {{"Word/Document.xml", "<w:document/>"}}, u"出现了不止一次"_s},
        {"a wrong sum", {{"word/media/a.bin", "0123456789", true}}, u"“word/media/a.bin”的校验和（CRC）不符"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<RawEntry> entries = blankEntries();
        entries += c.extra;
        QString error;
        EXPECT_FALSE(DocxPackage::fromBytes(rawZip(entries), &error).has_value());
        // Being refused is not enough: the message must hold the expected text, or a refusal for
        // some other reason would pass.
        EXPECT_TRUE(error.contains(c.messagePart)) << error.toStdString();
    }
    // The same archive without the bad entry opens: the writer above makes valid archives.
    QString error;
    EXPECT_TRUE(DocxDocument::fromBytes(rawZip(blankEntries()), &error).has_value()) << error.toStdString();
}

TEST(TemplatePackages, MainPartInUtf16IsReadAndWrittenBackAsUtf8)
{
    DRELLOW_SKIP_WITHOUT_DOCX_READER();
    QByteArray declared = mainPartText();
    // replace() does nothing when it finds no match, so the checks before and after it make sure
    // that the declaration really changed.
    ASSERT_TRUE(declared.startsWith("<?xml"));
    declared.replace("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    ASSERT_TRUE(declared.contains("encoding=\"UTF-16\""));
    const QString text = QString::fromUtf8(declared);
    QStringEncoder little(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder big(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    // Without a byte order mark the reader has to tell the encoding from the bytes themselves.
    QStringEncoder littleWithoutMark(QStringEncoder::Utf16LE);
    struct Case { const char *name; QByteArray part; };
    const Case cases[] = {
        {"UTF-16 LE with its mark", little(text)},
        {"UTF-16 BE with its mark", big(text)},
        {"UTF-16 LE without a mark", littleWithoutMark(text)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        auto document = DocxDocument::fromBytes(rawZip(blankEntries(c.part)), &error);
        ASSERT_TRUE(document.has_value()) << error.toStdString();
        // The count of 1 shows that the text was decoded properly: the placeholder would not be
        // found in wrongly read bytes.
        EXPECT_EQ(document->replaceAll(u"【*占地面积(m2)*】", u"1200"), 1);
        QTemporaryDir dir;
        const QJsonObject read = saveAndRead(*document, dir);
        EXPECT_EQ(paragraphs(read), QStringList{u"模版正文1200"_s});
        // What is saved says the encoding it is in.
        auto saved = DocxPackage::read(dir.filePath(u"out.docx"_s), &error);
        ASSERT_TRUE(saved.has_value()) << error.toStdString();
        const QByteArray part = saved->parts.at(u"word/document.xml"_s);
        EXPECT_FALSE(part.contains("UTF-16")) << part.left(100).toStdString();
        // The literal is UTF-8, so finding it in the raw part proves the bytes were converted too
        // and not just the declaration.
        EXPECT_TRUE(part.contains("模版正文1200"));
    }
}

TEST(TemplatePackages, Utf16PartWithAnOddByteCountIsRefused)
{
    // A UTF-16 part cut one byte into its last character: nothing may be dropped unsaid.
    const QString text = QString::fromUtf8(mainPartText());
    QStringEncoder little(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder big(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    const QByteArray whole = little(text);
    // UTF-16 text has an even number of bytes. One byte too many in either byte order, and one too
    // few, all leave half a unit at the end.
    const QByteArray parts[] = {whole + "x", QByteArray(big(text)) + "x", whole.chopped(1)};
    for (const QByteArray &part : parts) {
        QString error;
        EXPECT_FALSE(DocxDocument::fromBytes(rawZip(blankEntries(part)), &error).has_value());
        EXPECT_TRUE(error.contains(u"“word/document.xml”的UTF-16编码有误"_s)) << error.toStdString();
    }
}

TEST(TemplatePackages, OtherDeclaredEncodingsAreRefused)
{
    QByteArray gbk = mainPartText();
    // Only the declaration changes and the bytes stay UTF-8, so the refusal rests on the declared
    // name.
    gbk.replace("encoding=\"UTF-8\"", "encoding=\"GB2312\"");
    QString error;
    EXPECT_FALSE(DocxDocument::fromBytes(rawZip(blankEntries(gbk)), &error).has_value());
    EXPECT_TRUE(error.contains(u"“word/document.xml”的编码“GB2312”不受支持"_s)) << error.toStdString();
}
