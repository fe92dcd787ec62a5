#pragma once
// The main text of a document as the archive compresses it: the tree is written one child of
// the body at a time, and each deferred table's XML is rendered a few rows at a time where
// its stand-in is, so the part (hundreds of megabytes for a report of thousands of zones) is
// never held whole. The bytes are those a whole serialisation with every stand-in replaced
// by its table would give, literal markers restored.
#include <optional>
#include <pugixml.hpp>
#include <QByteArray>
#include "report/docx_deferred_tables.h"
#include "report/docx_frozen_sections.h"
#include "report/docx_package.h"

namespace drellow::docx {

class MainPartStream : public PartStream {
public:
    // doc, tables and sections must outlive the stream and stay unchanged while it is read.
    MainPartStream(const pugi::xml_document &doc, const DeferredTables &tables, const FrozenSections &sections);

    quint64 size() override;
    void rewind() override;
    qint64 read(char *data, quint64 maxSize) override;

private:
    // A stand-in found in a piece of serialised text: where it is and its table (null for a
    // number no table has: it is dropped).
    struct StandIn {
        qsizetype start = 0;
        qsizetype end = 0;
        const PackedTable *table = nullptr;
    };
    std::optional<StandIn> findStandIn(const QByteArray &text, qsizetype from) const;
    void splitFrame();
    bool refill();
    void takeSkeletonPiece();

    enum class Stage { Prologue, Body, Epilogue, Done };

    const pugi::xml_document &doc_;
    const DeferredTables &tables_;
    const FrozenSections &sections_;
    pugi::xml_node body_;            // null when the body is written with the frame
    QByteArray prologue_;            // everything before the body's children
    QByteArray epilogue_;            // everything after them
    std::optional<quint64> size_;

    Stage stage_ = Stage::Prologue;
    pugi::xml_node next_;            // the body's next child to write
    qsizetype nextText_ = 0;         // the finished sections' texts still to write for the
    qsizetype textsEnd_ = 0;         // last child, [nextText_, textsEnd_)
    QByteArray skeleton_;            // the current child as serialised, stand-ins in place
    qsizetype skeletonPos_ = 0;
    std::optional<PackedTableRenderer> table_;   // the table being rendered
    QByteArray pending_;             // bytes made and not yet read
    qsizetype pendingPos_ = 0;
};

} // namespace drellow::docx
