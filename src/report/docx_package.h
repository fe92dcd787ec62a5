#pragma once
// The zip container of a .docx: its parts by name, read whole into memory and written back
// whole, or, for a part too big to hold (a report's main text), produced while the archive is
// compressed. Reading guards against archives that are not zips, too big, or that unpack to
// absurd sizes, so a bad template gives a message instead of a crash or a memory blow-up.
#include <map>
#include <optional>
#include <QByteArray>
#include <QString>

namespace drellow {

// A part produced piece by piece while the archive compresses it, so it is never held whole.
class PartStream {
public:
    virtual ~PartStream() = default;
    // The part's exact length: the entry's header, written before its data, states it.
    virtual quint64 size() = 0;
    // Back to the first byte.
    virtual void rewind() = 0;
    // Copies up to maxSize next bytes into data; 0 at the end, < 0 on an error.
    virtual qint64 read(char *data, quint64 maxSize) = 0;
};

// The next bytes of a stream that must end exactly at the size it announced, *delivered counting
// those read so far: the number read (0 only at that end), or -1 and the reason in *why (a
// failed read, or a stream longer or shorter than announced).
qint64 readAnnounced(PartStream &stream, char *data, quint64 maxSize, quint64 announced, quint64 *delivered,
                     QString *why);

// Parts given as streams by name; each replaces a part of the same name, or adds one.
using StreamedParts = std::map<QString, PartStream *>;

class DocxPackage {
public:
    // Parts in name order; names use "/" and have no leading slash ("word/document.xml").
    std::map<QString, QByteArray> parts;

    static std::optional<DocxPackage> read(const QString &path, QString *error);
    static std::optional<DocxPackage> fromBytes(const QByteArray &zipBytes, QString *error);

    // The archive as bytes ([Content_Types].xml first, every part deflated), with the streamed
    // parts read as they are compressed. A stream that fails, or a size it does not keep to,
    // gives no archive and a message.
    std::optional<QByteArray> toBytes(QString *error, const StreamedParts &streamed = {}) const;
    // Writes through OutputFile: a failed save leaves any old file untouched. The compressed
    // archive goes to the file in pieces, not copied whole once more.
    bool write(const QString &path, QString *error, const StreamedParts &streamed = {}) const;

    bool has(const QString &name) const { return parts.count(name) != 0; }
};

// Writes bytes to path through OutputFile; on failure sets error to the named cause.
bool saveBytes(const QString &path, const QByteArray &bytes, QString *error);

} // namespace drellow
