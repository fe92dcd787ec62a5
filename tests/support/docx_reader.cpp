/*
 * Runs the Python reader script on a .docx as a separate process and turns the JSON it prints into
 * a dump, which docxText() then reduces to lines and a table count. Failures travel in the dump's
 * error text, so callers check ok() before trusting its content.
 */
#include "docx_reader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace drellow::testing {

namespace {

QString pythonProgram()
{
    // A python first on PATH may lack python3-docx; Debian's own has it.
    return QFileInfo::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
}

} // namespace

bool docxReaderAvailable()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

DocxDump readDocxDump(const QString &path)
{
    DocxDump dump;
    QProcess process;
    process.start(pythonProgram(), {QStringLiteral(DRELLOW_DOCX_READER), path});
    // A program that cannot start also ends up here, because waitForFinished() then returns false.
    // Its standard error is empty in that case, so the message adds errorString().
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        dump.error = u"python-docx cannot read %1: %2"_s.arg(
            path, QString::fromUtf8(process.readAllStandardError()) + process.errorString());
        return dump;
    }
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(process.readAllStandardOutput(), &parseError);
    if (!json.isObject()) {
        dump.error = u"the reader's output for %1 is not a JSON object: %2"_s.arg(path, parseError.errorString());
        return dump;
    }
    dump.json = json.object();
    return dump;
}

DocxText docxText(const DocxDump &dump)
{
    DocxText text;
    text.read = dump.ok();
    // A failed dump has no blocks and gives no lines and no tables; read tells it from an empty
    // document. An empty paragraph still counts as one empty line.
    for (const QJsonValue &block : dump.json.value(u"blocks"_s).toArray()) {
        const QJsonObject o = block.toObject();
        if (o.contains(u"table"_s))
            ++text.tables;
        else if (o.contains(u"p"_s))
            text.lines += o.value(u"p"_s).toString().split(u'\n');
    }
    return text;
}

} // namespace drellow::testing
