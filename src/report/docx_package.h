#pragma once
// The zip container of a .docx: its parts by name, read whole into memory and written back
// whole. Reading guards against archives that are not zips, too big, or that unpack to
// absurd sizes, so a bad template gives a message instead of a crash or a memory blow-up.
#include <map>
#include <optional>
#include <QByteArray>
#include <QString>

namespace drellow {

class DocxPackage {
public:
    // Parts in name order; names use "/" and have no leading slash ("word/document.xml").
    std::map<QString, QByteArray> parts;

    static std::optional<DocxPackage> read(const QString &path, QString *error);
    static std::optional<DocxPackage> fromBytes(const QByteArray &zipBytes, QString *error);

    // The archive as bytes ([Content_Types].xml first, every part deflated).
    std::optional<QByteArray> toBytes(QString *error) const;
    // Writes through OutputFile: a failed save leaves any old file untouched. The compressed
    // archive goes to the file in pieces, not copied whole once more.
    bool write(const QString &path, QString *error) const;

    bool has(const QString &name) const { return parts.count(name) != 0; }
};

} // namespace drellow
