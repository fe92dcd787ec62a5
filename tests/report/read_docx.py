#!/usr/bin/env python3
"""Independent reader for the report tests: dumps a .docx as JSON through python-docx.

Output: {"blocks": [...], "content_type": "...", "styles": [...], "settings": [...]} where each
block of the body, in order, is {"p": text, "style": name, ...} or {"table": {...}}. "p" is
python-docx's own text (runs directly in the paragraph); "text" also takes the runs inside
hyperlinks, "links" are the hyperlinks' anchors, "bookmarks" the names of the bookmarks that
start in the paragraph, "instr" the field instructions and "fld" the field marks
(begin, separate, end) in order, "drawings" the number of drawings, "unpreserved" the texts whose blanks a word processor would
change (no xml:space="preserve"). "settings" lists the element names
of the document settings, "dirty" counts the fields marked for updating,
"pictures" lists the inline pictures (size, shape type, image part, drawing id). A table gives its grid
(twips) and its rows as written: one entry per w:tc with text, gridSpan, vMerge, fill,
width, horizontal (as it takes effect) and vertical alignment, the first paragraph's effective formatting ("format":
font size in half-points, first-line indent in twips and in hundredths of a character,
spacing after, alignment and East Asian font, each as the paragraph, its style chain or the document defaults give it), and
nested tables.
"""
import json
import sys
import zipfile

import docx
import docx.enum.shape
import docx.exceptions
from docx.oxml.ns import qn
from lxml import etree


XML_SPACE = "{http://www.w3.org/XML/1998/namespace}space"


def unpreserved(el):
    """Texts below el that a word processor would change: blanks at an end, a run of blanks or a
    tab, without xml:space="preserve"."""
    count = 0
    for t in el.iter(qn("w:t")):
        text = t.text or ""
        altered = text != text.strip(" \t\r\n") or "  " in text or "\t" in text
        if altered and t.get(XML_SPACE) != "preserve":
            count += 1
    return count


def paragraph_text(p):
    return docx.text.paragraph.Paragraph(p, None).text


def full_text(p):
    """Visible text of a paragraph, runs inside hyperlinks included (python-docx 0.8 skips them)."""
    out = []
    for node in p.iter(qn("w:t"), qn("w:tab"), qn("w:br")):
        if node.getparent().tag != qn("w:r"):
            continue   # tab stops of the paragraph properties
        out.append(node.text or "" if node.tag == qn("w:t") else "\t" if node.tag == qn("w:tab") else "\n")
    return "".join(out)


def paragraph_alignment(para, p):
    """python-docx's name of the alignment, or the value as written when python-docx does not know
    it (LibreOffice writes the newer "start" and "end")."""
    try:
        return str(para.alignment) if para.alignment is not None else None
    except docx.exceptions.InvalidXmlError:
        jc = p.find(qn("w:pPr") + "/" + qn("w:jc"))
        return jc.get(qn("w:val")) if jc is not None else None


STYLES = {}        # paragraph style id -> w:style element
DEFAULT_STYLE = [None]
DOC_DEFAULTS = [None]


def load_styles(document):
    root = document.styles.element
    for style in root.findall(qn("w:style")):
        if style.get(qn("w:type")) == "paragraph":
            STYLES[style.get(qn("w:styleId"))] = style
            if style.get(qn("w:default")) in ("1", "true", "on"):
                DEFAULT_STYLE[0] = style.get(qn("w:styleId"))
    DOC_DEFAULTS[0] = root.find(qn("w:docDefaults"))


def effective_format(p):
    """Size, first-line indent, spacing after, alignment and East Asian font of a paragraph's first run, resolved as a word
    processor does: the run, the paragraph, its style and the styles it is based on, the defaults."""
    chain = []
    run = p.find(qn("w:r"))
    if run is not None and run.find(qn("w:rPr")) is not None:
        chain.append(run.find(qn("w:rPr")))
    ppr = p.find(qn("w:pPr"))
    if ppr is not None:
        chain.append(ppr)
    style_el = ppr.find(qn("w:pStyle")) if ppr is not None else None
    style = style_el.get(qn("w:val")) if style_el is not None else DEFAULT_STYLE[0]
    seen = set()
    while style and style in STYLES and style not in seen:
        seen.add(style)
        el = STYLES[style]
        for kind in ("pPr", "rPr"):
            part = el.find(qn("w:" + kind))
            if part is not None:
                chain.append(part)
        based = el.find(qn("w:basedOn"))
        style = based.get(qn("w:val")) if based is not None else None
    if DOC_DEFAULTS[0] is not None:
        for kind in ("pPr", "rPr"):
            part = DOC_DEFAULTS[0].find("%s/%s" % (qn("w:%sDefault" % kind), qn("w:" + kind)))
            if part is not None:
                chain.append(part)
    out = {"size": None, "firstLine": None, "firstLineChars": None, "after": None, "jc": None,
           "eastAsiaFont": None}
    for el in chain:
        if el.tag == qn("w:rPr"):
            sz = el.find(qn("w:sz"))
            if out["size"] is None and sz is not None:
                out["size"] = int(sz.get(qn("w:val")))
            fonts = el.find(qn("w:rFonts"))
            if out["eastAsiaFont"] is None and fonts is not None and fonts.get(qn("w:eastAsia")) is not None:
                out["eastAsiaFont"] = fonts.get(qn("w:eastAsia"))
        else:
            ind = el.find(qn("w:ind"))
            if ind is not None:
                for key in ("firstLine", "firstLineChars"):
                    if out[key] is None and ind.get(qn("w:" + key)) is not None:
                        out[key] = int(ind.get(qn("w:" + key)))
            jc = el.find(qn("w:jc"))
            if out["jc"] is None and jc is not None:
                out["jc"] = jc.get(qn("w:val"))
            spacing = el.find(qn("w:spacing"))
            if out["after"] is None and spacing is not None and spacing.get(qn("w:after")) is not None:
                out["after"] = int(spacing.get(qn("w:after")))
    return out


def dump_table(tbl):
    grid = [int(c.get(qn("w:w"))) for c in tbl.findall(qn("w:tblGrid") + "/" + qn("w:gridCol"))]
    rows = []
    for tr in tbl.findall(qn("w:tr")):
        cells = []
        for tc in tr.findall(qn("w:tc")):
            tcPr = tc.find(qn("w:tcPr"))
            span = 1
            vmerge = None
            fill = None
            width = None
            valign = None
            if tcPr is not None:
                gs = tcPr.find(qn("w:gridSpan"))
                if gs is not None:
                    span = int(gs.get(qn("w:val")))
                vm = tcPr.find(qn("w:vMerge"))
                if vm is not None:
                    vmerge = vm.get(qn("w:val")) or "continue"
                shd = tcPr.find(qn("w:shd"))
                if shd is not None:
                    fill = shd.get(qn("w:fill"))
                tw = tcPr.find(qn("w:tcW"))
                if tw is not None:
                    width = int(tw.get(qn("w:w")))
                va = tcPr.find(qn("w:vAlign"))
                if va is not None:
                    valign = va.get(qn("w:val"))
            paragraphs = tc.findall(qn("w:p"))
            cell_format = effective_format(paragraphs[0]) if paragraphs else None
            cells.append({
                "text": "\n".join(paragraph_text(p) for p in paragraphs),
                "gridSpan": span,
                "vMerge": vmerge,
                "fill": fill,
                "width": width,
                "jc": cell_format["jc"] if cell_format else None,
                "vAlign": valign,
                "format": cell_format,
                "unpreserved": unpreserved(tc),
                "tables": [dump_table(t) for t in tc.findall(qn("w:tbl"))],
            })
        rows.append(cells)
    return {"grid": grid, "rows": rows}


def dump_pictures(document):
    """The inline pictures as python-docx reads them: size on the page (EMU), shape type, the
    image part's content type, pixels and resolution, and the drawing's id and description."""
    out = []
    for shape in document.inline_shapes:
        inline = shape._inline
        entry = {"width": shape.width, "height": shape.height, "type": int(shape.type),
                 "docPr": int(inline.docPr.get("id")), "descr": inline.docPr.get("descr")}
        if shape.type == docx.enum.shape.WD_INLINE_SHAPE.PICTURE:
            blip = inline.graphic.graphicData.pic.blipFill.blip
            image = document.part.related_parts[blip.embed].image
            entry.update({"content_type": image.content_type, "px": [image.px_width, image.px_height],
                          "dpi": [image.horz_dpi, image.vert_dpi]})
        out.append(entry)
    return out


def main():
    path = sys.argv[1]
    document = docx.Document(path)   # fails loudly on anything python-docx cannot open
    load_styles(document)
    blocks = []
    for child in document.element.body.iterchildren():
        if child.tag == qn("w:p"):
            para = docx.text.paragraph.Paragraph(child, document)
            blocks.append({"p": para.text, "style": para.style.name if para.style is not None else None,
                           "jc": paragraph_alignment(para, child),
                           "runs": [[r.text, bool(r.bold), bool(r.italic)] for r in para.runs],
                           "text": full_text(child),
                           "links": [h.get(qn("w:anchor")) for h in child.iter(qn("w:hyperlink"))],
                           "bookmarks": [b.get(qn("w:name")) for b in child.iter(qn("w:bookmarkStart"))],
                           "instr": [i.text or "" for i in child.iter(qn("w:instrText"))],
                           "fld": [f.get(qn("w:fldCharType")) for f in child.iter(qn("w:fldChar"))],
                           "drawings": sum(1 for _ in child.iter(qn("w:drawing"))),
                           "unpreserved": unpreserved(child)})
        elif child.tag == qn("w:tbl"):
            blocks.append({"table": dump_table(child)})
    with zipfile.ZipFile(path) as z:
        types = z.read("[Content_Types].xml").decode("utf-8")
    main_type = None
    for marker in ("wordprocessingml.document.main+xml", "wordprocessingml.template.main+xml"):
        if marker in types:
            main_type = marker
    styles = [s.name for s in document.styles]
    settings = [etree.QName(e).localname for e in document.settings.element]
    dirty = sum(1 for f in document.element.body.iter(qn("w:fldChar"))
                if f.get(qn("w:dirty")) in ("true", "1", "on"))
    json.dump({"blocks": blocks, "content_type": main_type, "styles": styles,
               "sections": len(document.sections), "settings": settings, "dirty": dirty,
               "pictures": dump_pictures(document)},
              sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
