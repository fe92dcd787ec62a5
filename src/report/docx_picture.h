#pragma once
// Pictures in a report document: a PNG stored as a part of its own (word/media), related to
// the main text and shown inline, in its own run, where a marker stood.
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringView>

namespace drellow {

class DocxDocument;

struct DocxPicture {
    QByteArray png;
    QSize displaySize;      // on the page, in pixels at 96 dpi
    QString description;    // the picture's alternative text
};

// Every occurrence of marker becomes the picture, in the marker's paragraph; "\r", "\n" in
// textAfter start paragraphs after it (a caption, a data source), in the paragraph's format.
// The picture's part, its relationship and the PNG content type are added once, however many
// occurrences; each occurrence has a drawing id of its own. Returns the occurrences replaced.
int replaceWithPicture(DocxDocument &document, QStringView marker, const DocxPicture &picture,
                       const QString &textAfter = QString());

} // namespace drellow
