#pragma once
// Finished stretches of a document's body kept as their XML text. A report of thousands of
// zones writes a section per zone that is filled once and never searched or edited again; as
// elements those sections would make up most of the document's tree. Finished stretches that
// follow each other share one processing instruction in the body,
// <?drellow-section A B F L?>: the texts number A to B (each a run of whole body elements) and
// the kinds of the first and last block elements. Saving writes the texts in its place
// (MainPartStream), packed tables inside them included. A template's own processing
// instructions are never read in, so a stand-in cannot be confused with one.
//
// One instruction for neighbours matters for memory: the XML library frees its memory a page
// at a time, and a page holding one long-lived node (a stand-in per zone) would stay.
#include <functional>
#include <optional>
#include <utility>
#include <vector>
#include <pugixml.hpp>
#include <QByteArray>
#include <QByteArrayView>

namespace drellow::docx {

class FrozenSections {
public:
    static bool isStandIn(pugi::xml_node node);

    // The name of the first (or last) block element, w:p, w:tbl or w:sdt, a stand-in holds:
    // what the body has there for the rules that look at neighbouring blocks (a table is never
    // followed directly by another). Null for a node that is no stand-in.
    static const char *edgeBlock(pugi::xml_node standIn, bool first);

    // The body elements [first, stop) (stop null: up to the end) become text; returns their
    // stand-in (the one right before first, when there is one), or null when there was nothing
    // to keep.
    pugi::xml_node freeze(pugi::xml_node first, pugi::xml_node stop);

    // A stretch made elsewhere, as freeze would have kept it: its text goes in before child
    // `before` of parent (null: at the end), after the stand-in there is or a new one; first
    // and last are the names of its first and last block elements (null for none).
    void insert(pugi::xml_node parent, pugi::xml_node before, QByteArray text, const char *first, const char *last);

    // The numbers [begin, end) of a stand-in's texts (empty for a node that is none).
    std::pair<qsizetype, qsizetype> texts(pugi::xml_node standIn) const;
    const QByteArray &text(qsizetype number) const { return texts_[size_t(number)]; }

    // Reads, of each of a stand-in's texts, the paragraphs that are not inside another (text
    // boxes), in order, one at a time: a paragraph whose XML holds one of the needles (every
    // paragraph, without needles) is read as an element and edited; when edit returns true it
    // changed it, and the paragraph's text is written anew. For passes that look at a few
    // paragraphs of every finished section: the rest of the text is neither read in nor
    // written again, and a text without a needle is not even walked.
    void editParagraphs(pugi::xml_node standIn, const std::optional<std::vector<QByteArray>> &needles,
                        const std::function<bool(pugi::xml_node paragraph)> &edit);
    // The same for looking only, and only at the texts that hold needle's bytes.
    void read(pugi::xml_node standIn, QByteArrayView needle, const std::function<void(pugi::xml_node root)> &look) const;

    // Every stand-in below root is replaced by its elements, for passes that look into every
    // paragraph; the texts are then forgotten.
    void thaw(pugi::xml_node root);

    bool empty() const { return texts_.empty(); }

private:
    pugi::xml_node keep(pugi::xml_node parent, pugi::xml_node stop, QByteArray text, char firstBlock, char lastBlock);

    std::vector<QByteArray> texts_;
};

} // namespace drellow::docx
