/*
 * Swaps a marker in a Word document for an inline PNG in two passes. The first has the document
 * replace the marker's text with a private placeholder, followed by any caption text. The second,
 * inside editXml, stores the image and its relationship in the package, binds the drawing prefixes
 * on the root element, and splits each run whose text holds the placeholder around a new run with
 * the drawing. The relationship id ties every drawing to the one stored image, so the part is
 * added before the drawings are placed.
 */
#include "report/docx_picture.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <pugixml.hpp>
#include "report/docx_document.h"
#include "report/docx_package.h"
#include "report/docx_xml.h"

using namespace Qt::StringLiterals;

namespace drellow {

using namespace docx;

namespace {

constexpr const char *kRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char *kImageRelationship = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char *kDrawingNamespace = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char *kMainNamespace = "http://schemas.openxmlformats.org/drawingml/2006/main";
// Used twice: bound to the pic prefix, and as the uri of a:graphicData, which tells the reader
// what kind of graphic is inside.
constexpr const char *kPictureNamespace = "http://schemas.openxmlformats.org/drawingml/2006/picture";
// Qualifies r:embed in the drawing; the elements of a relationships part are in kRelationships
// instead.
constexpr const char *kRelationshipNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr qint64 kEmuPerPixel = 9525;   // 914400 EMU an inch, 96 pixels an inch

// Stands for the picture between the marker's replacement and the drawing: private-use
// characters that no template text and no marker holds.
const QString &placeholder()
{
    static const QString text = u"\uE000\uE001drellow-picture\uE001\uE000"_s;
    return text;
}

// A null node has an empty name in pugixml, so it simply does not match.
bool is(pugi::xml_node node, const char *name)
{
    return std::strcmp(node.name(), name) == 0;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// False when the part is absent or does not parse. load_buffer parses a copy of the bytes, so the
// caller may replace the part while doc is still in use.
bool loadPart(pugi::xml_document &doc, const DocxPackage &package, const QString &name)
{
    const auto it = package.parts.find(name);
    return it != package.parts.end() && doc.load_buffer(it->second.constData(), size_t(it->second.size()));
}

QByteArray serialised(const pugi::xml_document &doc)
{
    struct Writer : pugi::xml_writer {
        QByteArray bytes;
        void write(const void *data, size_t size) override { bytes.append(static_cast<const char *>(data), qsizetype(size)); }
    } writer;
    // Raw format adds no indentation, so no blanks enter the part. The default parse drops the XML
    // declaration and save writes one again.
    doc.save(writer, "", pugi::format_raw);
    return writer.bytes;
}

// The relationships part that belongs to the main part ("word/document.xml" ->
// "word/_rels/document.xml.rels").
QString relationshipsPartOf(const QString &mainPart)
{
    const qsizetype slash = mainPart.lastIndexOf(u'/');
    return mainPart.left(slash + 1) + u"_rels/"_s + mainPart.mid(slash + 1) + u".rels"_s;
}

// The main part's name, from the package's own relationship of type officeDocument.
QString mainPartName(const DocxPackage &package)
{
    pugi::xml_document rels;
    if (loadPart(rels, package, u"_rels/.rels"_s))
        for (pugi::xml_node r : rels.document_element().children("Relationship"))
            if (QString::fromUtf8(r.attribute("Type").value()).endsWith(u"/officeDocument"_s)) {
                // Targets here are relative to the package root; a leading slash is cut off
                // because the keys of parts have none.
                const QString target = QString::fromUtf8(r.attribute("Target").value());
                return target.startsWith(u'/') ? target.mid(1) : target;
            }
    return u"word/document.xml"_s;
}

void declarePng(DocxPackage &package)
{
    pugi::xml_document types;
    const QString name = u"[Content_Types].xml"_s;
    if (!loadPart(types, package, name))
        return;
    pugi::xml_node root = types.document_element();
    // Extensions are compared without regard to case, so an existing "PNG" entry counts and no
    // second one is added.
    for (pugi::xml_node d : root.children("Default"))
        if (QString::fromUtf8(d.attribute("Extension").value()).compare(u"png"_s, Qt::CaseInsensitive) == 0)
            return;
    pugi::xml_node added = root.prepend_child("Default");
    added.append_attribute("Extension") = "png";
    added.append_attribute("ContentType") = "image/png";
    package.parts[name] = serialised(types);
}

// Stores the picture as a new media part related to the main part; returns the relationship id.
std::string addImagePart(DocxPackage &package, const QString &mainPart, const QByteArray &png)
{
    // Takes the first free number, so a picture stored by an earlier call is kept: with
    // drellow-picture1.png present, n becomes 2.
    int n = 1;
    while (package.has(u"word/media/drellow-picture%1.png"_s.arg(n)))
        ++n;
    const QString media = u"word/media/drellow-picture%1.png"_s.arg(n);
    package.parts[media] = png;

    const QString relsName = relationshipsPartOf(mainPart);
    pugi::xml_document rels;
    if (!loadPart(rels, package, relsName) || !rels.document_element()) {
        // A failed parse can leave part of a tree behind; the reset clears it before the new root
        // is added.
        rels.reset();
        rels.append_child("Relationships").append_attribute("xmlns") = kRelationships;
    }
    pugi::xml_node root = rels.document_element();
    std::vector<std::string> ids;
    for (pugi::xml_node r : root.children("Relationship"))
        ids.emplace_back(r.attribute("Id").value());
    // Ids must be unique within the relationships part. The search starts at the media number and
    // goes up: if n is 1 and rIdDrellowPicture1 is taken, the id ends in 2.
    int k = n;
    std::string id;
    do
        id = "rIdDrellowPicture" + std::to_string(k++);
    while (std::find(ids.begin(), ids.end(), id) != ids.end());
    pugi::xml_node r = root.append_child("Relationship");
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = kImageRelationship;
    // The target is relative to the main part's folder.
    const qsizetype slash = mainPart.lastIndexOf(u'/');
    const QString folder = mainPart.left(slash + 1);
    // For word/document.xml the folder is "word/", giving "media/drellow-picture1.png". A main
    // part in another folder gets the absolute form, "/word/media/drellow-picture1.png".
    r.append_attribute("Target") = utf8(media.startsWith(folder) ? media.mid(folder.size()) : u'/' + media).c_str();
    package.parts[relsName] = serialised(rels);
    declarePng(package);
    return id;
}

// The prefixes the drawing uses, declared on the root unless it binds them already.
void declareNamespaces(pugi::xml_node root)
{
    const std::pair<const char *, const char *> wanted[] = {
        {"xmlns:wp", kDrawingNamespace}, {"xmlns:a", kMainNamespace}, {"xmlns:pic", kPictureNamespace},
        {"xmlns:r", kRelationshipNamespace}};
    // append_attribute does not look for duplicates, and an attribute written twice would make the
    // document malformed.
    for (const auto &[attribute, uri] : wanted)
        if (!root.attribute(attribute))
            root.append_attribute(attribute) = uri;
}

// The highest drawing id in use, or 0 without drawings; new ones count on from it. With 7 as the
// highest, two occurrences get 8 and 9.
long long largestDrawingId(pugi::xml_node body)
{
    long long largest = 0;
    for (const pugi::xpath_node &n : body.select_nodes(".//wp:docPr"))
        largest = std::max(largest, n.node().attribute("id").as_llong());
    return largest;
}

void appendDrawing(pugi::xml_node run, const std::string &relationship, long long id, const DocxPicture &picture)
{
    // The factor is 64 bits wide, so the product is too: 600 by 400 pixels give 5715000 by 3810000
    // EMU. The same pair goes into wp:extent and a:ext, so that the frame and the shape agree.
    const std::string cx = std::to_string(picture.displaySize.width() * kEmuPerPixel);
    const std::string cy = std::to_string(picture.displaySize.height() * kEmuPerPixel);
    const std::string name = "图片 " + std::to_string(id);
    // The children of wp:inline follow the order the schema fixes: extent, effectExtent, docPr,
    // cNvGraphicFramePr, graphic.
    pugi::xml_node inlined = run.append_child("w:drawing").append_child("wp:inline");
    for (const char *distance : {"distT", "distB", "distL", "distR"})
        inlined.append_attribute(distance) = "0";
    pugi::xml_node extent = inlined.append_child("wp:extent");
    extent.append_attribute("cx") = cx.c_str();
    extent.append_attribute("cy") = cy.c_str();
    pugi::xml_node effect = inlined.append_child("wp:effectExtent");
    for (const char *side : {"l", "t", "r", "b"})
        effect.append_attribute(side) = "0";
    pugi::xml_node docPr = inlined.append_child("wp:docPr");
    docPr.append_attribute("id") = std::to_string(id).c_str();
    docPr.append_attribute("name") = name.c_str();
    docPr.append_attribute("descr") = utf8(picture.description).c_str();
    inlined.append_child("wp:cNvGraphicFramePr").append_child("a:graphicFrameLocks").append_attribute("noChangeAspect") = "1";
    pugi::xml_node data = inlined.append_child("a:graphic").append_child("a:graphicData");
    data.append_attribute("uri") = kPictureNamespace;
    pugi::xml_node pic = data.append_child("pic:pic");
    pugi::xml_node nv = pic.append_child("pic:nvPicPr");
    pugi::xml_node cNvPr = nv.append_child("pic:cNvPr");
    cNvPr.append_attribute("id") = "0";
    cNvPr.append_attribute("name") = (name + ".png").c_str();
    nv.append_child("pic:cNvPicPr");
    pugi::xml_node fill = pic.append_child("pic:blipFill");
    fill.append_child("a:blip").append_attribute("r:embed") = relationship.c_str();
    // Stretches the image over the whole shape, so its size on the page comes from displaySize and
    // not from the PNG's own pixels.
    fill.append_child("a:stretch").append_child("a:fillRect");
    pugi::xml_node shape = pic.append_child("pic:spPr");
    pugi::xml_node xfrm = shape.append_child("a:xfrm");
    pugi::xml_node offset = xfrm.append_child("a:off");
    offset.append_attribute("x") = "0";
    offset.append_attribute("y") = "0";
    pugi::xml_node ext = xfrm.append_child("a:ext");
    ext.append_attribute("cx") = cx.c_str();
    ext.append_attribute("cy") = cy.c_str();
    pugi::xml_node geometry = shape.append_child("a:prstGeom");
    geometry.append_attribute("prst") = "rect";
    geometry.append_child("a:avLst");
}

// A run like run (its properties) holding text, inserted after where.
pugi::xml_node insertTextRun(pugi::xml_node run, pugi::xml_node where, const QString &text)
{
    pugi::xml_node copy = run.parent().insert_child_after("w:r", where);
    // The properties go in before the content because w:rPr must be the first child of a run.
    if (pugi::xml_node props = run.child("w:rPr"))
        copy.append_copy(props);
    pugi::xml_node t = copy.append_child("w:t");
    // Without this, blanks at the ends of the text would be lost, and a split often leaves one
    // there.
    t.append_attribute("xml:space") = "preserve";
    setText(t, text);
    return copy;
}

// Every w:t holding the placeholder: its run is split around a run with the drawing.
int placeDrawings(pugi::xml_node body, const std::string &relationship, long long firstId, const DocxPicture &picture)
{
    // Gathered before any run is split. The text runs made below never hold the placeholder, so
    // none of them needs another visit.
    std::vector<pugi::xml_node> holders;
    const std::string needle = utf8(placeholder());
    for (const pugi::xpath_node &n : body.select_nodes(".//w:t"))
        if (std::strstr(n.node().child_value(), needle.c_str()))
            holders.push_back(n.node());
    int placed = 0;
    for (pugi::xml_node t : holders) {
        pugi::xml_node run = t.parent();
        if (!is(run, "w:r"))
            continue;
        QString rest = textOf(t);
        // What follows this w:t in its run moves with the text after the picture.
        pugi::xml_node after = run;
        // Each turn cuts rest at the next placeholder and puts the new runs after the last one
        // inserted, which keeps reading order. With P for the placeholder, "aPbP" becomes the runs
        // "a", drawing, "b", drawing, and no empty text run is written.
        for (qsizetype at = rest.indexOf(placeholder()); at >= 0; at = rest.indexOf(placeholder())) {
            const QString before = rest.left(at);
            rest = rest.mid(at + placeholder().size());
            if (!before.isEmpty())
                after = insertTextRun(run, after, before);
            pugi::xml_node drawingRun = run.parent().insert_child_after("w:r", after);
            if (pugi::xml_node props = run.child("w:rPr"))
                drawingRun.append_copy(props);
            appendDrawing(drawingRun, relationship, firstId + placed, picture);
            after = drawingRun;
            ++placed;
        }
        if (!rest.isEmpty())
            after = insertTextRun(run, after, rest);
        // The original w:t's siblings after it (more text, tabs) follow the last piece.
        for (pugi::xml_node next = t.next_sibling(); next;) {
            // Read before the move, after which next has its siblings in the new run. A moved w:t
            // that is itself a later holder stays valid, and its parent is then the tail run,
            // which is split in its turn.
            pugi::xml_node following = next.next_sibling();
            pugi::xml_node tail = run.parent().insert_child_after("w:r", after);
            if (pugi::xml_node props = run.child("w:rPr"))
                tail.append_copy(props);
            tail.append_move(next);
            after = tail;
            next = following;
        }
        // Only now, since the loop above starts from t. Content that stood before t stays in the
        // original run, ahead of the new pieces; a run left with nothing but its properties is
        // removed.
        run.remove_child(t);
        if (!run.find_child([](pugi::xml_node c) { return !is(c, "w:rPr"); }))
            run.parent().remove_child(run);
    }
    return placed;
}

} // namespace

int replaceWithPicture(DocxDocument &document, QStringView marker, const DocxPicture &picture, const QString &textAfter)
{
    // Checked before anything changes, so an unusable picture leaves the marker in place.
    // QSize::isEmpty is true when either side is zero or negative.
    if (picture.png.isEmpty() || picture.displaySize.isEmpty() || !document.contains(marker))
        return 0;
    // The caption follows the placeholder directly, so any of it in the same w:t becomes the text
    // run after the drawing.
    const int replaced = document.replaceAll(marker, placeholder() + textAfter);
    if (replaced == 0)
        return 0;
    int placed = 0;
    document.editXml([&](pugi::xml_node body, DocxPackage &package) {
        const std::string relationship = addImagePart(package, mainPartName(package), picture.png);
        declareNamespaces(body.parent());
        // The highest id is read before the first drawing is inserted, and placeDrawings counts on
        // from it.
        placed = placeDrawings(body, relationship, largestDrawingId(body) + 1, picture);
    }, DocxDocument::WrittenTables::LeftAsWritten);   // the tables the report wrote hold no drawing
    return placed;
}

} // namespace drellow
