#pragma once
// Small .docx fixtures made in the test, and the independent reader's dump (python-docx through
// tests/report/read_docx.py) taken apart into what the tests compare.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "docx_checks.h"
#include "report/blank_docx.h"
#include "report/docx_document.h"
#include "report/docx_package.h"

namespace drellow::docxtest {

using namespace Qt::StringLiterals;

inline const char *DocumentOpen =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml"><w:body>)";
inline const char *DocumentClose =
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1800" )"
    R"(w:bottom="1440" w:left="1800" w:header="851" w:footer="992" w:gutter="0"/></w:sectPr></w:body></w:document>)";

// A document whose body is the given XML (paragraphs and tables), on the blank package.
inline DocxPackage packageWithBody(const QByteArray &bodyXml)
{
    DocxPackage package = blankDocxPackage();
    package.parts[u"word/document.xml"_s] = QByteArray(DocumentOpen) + bodyXml + QByteArray(DocumentClose);
    return package;
}

// One paragraph of one run holding text.
inline QByteArray para(const QString &text)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text.toUtf8() + "</w:t></w:r></w:p>";
}

inline DocxDocument documentWithBody(const QByteArray &bodyXml)
{
    QString error;
    auto bytes = packageWithBody(bodyXml).toBytes(&error);
    auto document = DocxDocument::fromBytes(bytes.value_or(QByteArray()), &error);
    if (!document)
        ADD_FAILURE() << "fixture does not load: " << error.toStdString();
    return document ? std::move(*document) : DocxDocument::createEmpty();
}

// The document as python-docx reads it (see read_docx.py); an empty object when the reader
// fails, which also fails the test.
inline QJsonObject readBack(const QString &path)
{
    return drellow::testing::readDocxChecked(path).json;
}

inline QJsonObject saveAndRead(const DocxDocument &document, const QTemporaryDir &dir, const QString &name = u"out.docx"_s)
{
    const QString path = dir.filePath(name);
    QString error;
    if (!document.save(path, &error)) {
        ADD_FAILURE() << "save failed: " << error.toStdString();
        return {};
    }
    return readBack(path);
}

// The body's paragraph texts (tables left out), in order.
inline QStringList paragraphs(const QJsonObject &dump)
{
    QStringList out;
    for (const QJsonValue &block : dump.value(u"blocks"_s).toArray())
        if (block.toObject().contains(u"p"_s))
            out.append(block.toObject().value(u"p"_s).toString());
    return out;
}

// Blocks as a compact sequence: "P:text" for a paragraph, "T" for a table.
inline QStringList shape(const QJsonObject &dump)
{
    QStringList out;
    for (const QJsonValue &block : dump.value(u"blocks"_s).toArray()) {
        const QJsonObject o = block.toObject();
        out.append(o.contains(u"p"_s) ? u"P:"_s + o.value(u"p"_s).toString() : u"T"_s);
    }
    return out;
}

inline QJsonObject table(const QJsonObject &dump, int index)
{
    int n = 0;
    for (const QJsonValue &block : dump.value(u"blocks"_s).toArray())
        if (block.toObject().contains(u"table"_s) && n++ == index)
            return block.toObject().value(u"table"_s).toObject();
    ADD_FAILURE() << "no table " << index;
    return {};
}

inline std::string str(const QStringList &list)
{
    return list.join(u" | "_s).toStdString();
}

} // namespace drellow::docxtest
