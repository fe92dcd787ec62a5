#include "report/docx_main_part_stream.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include "report/docx_xml.h"

namespace drellow::docx {

namespace {

// How much is made at once: large enough that the bookkeeping is negligible, small enough to
// stay in the cache while it is compressed.
constexpr qsizetype PieceBytes = 64 * 1024;
constexpr char BodyStandInName[] = "drellow-body";
constexpr char BodyStandIn[] = "<?drellow-body?>";
constexpr unsigned SaveFlags = pugi::format_raw;

void printNode(pugi::xml_node node, QByteArray &out)
{
    ByteArrayXmlWriter writer(out);
    node.print(writer, "", SaveFlags, pugi::encoding_utf8);
}

// An element with the name and attributes of element, without its children.
pugi::xml_node appendShallowCopy(pugi::xml_node parent, pugi::xml_node element)
{
    pugi::xml_node copy = parent.append_child(element.name());
    for (pugi::xml_attribute a : element.attributes())
        copy.append_copy(a);
    return copy;
}

// Only digits make a stand-in's number.
std::optional<unsigned long long> standInNumber(QByteArrayView digits)
{
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    bool ok = false;
    const unsigned long long n = digits.toULongLong(&ok);
    return ok ? std::optional(n) : std::nullopt;
}

} // namespace

MainPartStream::MainPartStream(const pugi::xml_document &doc, const DeferredTables &tables,
                               const FrozenSections &sections)
    : doc_(doc), tables_(tables), sections_(sections)
{
    body_ = doc.document_element().child("w:body");
    splitFrame();
    rewind();
}

// The document with an empty body but for one stand-in, serialised and cut there: the text
// around the body's children, exactly as a whole serialisation writes it.
void MainPartStream::splitFrame()
{
    ByteArrayXmlWriter whole(prologue_);
    if (!body_ || !body_.first_child()) {
        body_ = pugi::xml_node();
        doc_.save(whole, "", SaveFlags, pugi::encoding_utf8);
        return;
    }
    pugi::xml_document frame;
    const pugi::xml_node root = body_.parent();
    for (pugi::xml_node top : doc_.children()) {
        if (top != root) {
            frame.append_copy(top);
            continue;
        }
        pugi::xml_node rootCopy = appendShallowCopy(frame, root);
        for (pugi::xml_node child : root.children())
            if (child == body_)
                appendShallowCopy(rootCopy, body_).append_child(pugi::node_pi).set_name(BodyStandInName);
            else
                rootCopy.append_copy(child);
    }
    frame.save(whole, "", SaveFlags, pugi::encoding_utf8);
    const qsizetype at = prologue_.indexOf(BodyStandIn);
    if (at < 0) {   // cannot happen: then the document is written whole, as it stands
        prologue_.clear();
        body_ = pugi::xml_node();
        doc_.save(whole, "", SaveFlags, pugi::encoding_utf8);
        return;
    }
    epilogue_ = prologue_.sliced(at + qsizetype(std::strlen(BodyStandIn)));
    prologue_.truncate(at);
}

std::optional<MainPartStream::StandIn> MainPartStream::findStandIn(const QByteArray &text, qsizetype from) const
{
    const QByteArrayView opening = DeferredTables::standInOpening();
    // "<?" is written for processing instructions only (a '<' in text or attributes is escaped)
    // and a template's own are never read in, so a stand-in is found by its '?', which document
    // text rarely holds: one fast byte search instead of a pattern search per body element.
    qsizetype start = -1;
    for (qsizetype pos = from + 1; pos < text.size();) {
        const auto *mark = static_cast<const char *>(std::memchr(text.constData() + pos, '?', size_t(text.size() - pos)));
        if (!mark)
            break;
        const qsizetype at = mark - text.constData();
        if (QByteArrayView(text).sliced(at - 1).startsWith(opening)) {
            start = at - 1;
            break;
        }
        pos = at + 1;
    }
    const qsizetype close = start < 0 ? -1 : text.indexOf("?>", start + opening.size());
    if (close < 0)
        return std::nullopt;
    const auto number = standInNumber(QByteArrayView(text).sliced(start + opening.size(), close - start - opening.size()));
    return StandIn{start, close + 2, number ? tables_.table(*number) : nullptr};
}

quint64 MainPartStream::size()
{
    if (size_)
        return *size_;
    quint64 total = quint64(prologue_.size() + epilogue_.size());
    const auto add = [&](const QByteArray &piece) {
        total += quint64(piece.size());
        for (auto standIn = findStandIn(piece, 0); standIn; standIn = findStandIn(piece, standIn->end)) {
            total -= quint64(standIn->end - standIn->start);
            total += standIn->table ? standIn->table->xmlSize : 0;
        }
    };
    QByteArray piece;
    for (pugi::xml_node child = body_.first_child(); child; child = child.next_sibling()) {
        if (FrozenSections::isStandIn(child)) {
            const auto [begin, end] = sections_.texts(child);
            for (qsizetype i = begin; i < end; ++i)
                add(sections_.text(i));
            continue;
        }
        piece.clear();
        printNode(child, piece);
        add(piece);
    }
    size_ = total;
    return total;
}

void MainPartStream::rewind()
{
    stage_ = Stage::Prologue;
    next_ = body_.first_child();
    nextText_ = textsEnd_ = 0;
    skeleton_.clear();
    skeletonPos_ = 0;
    table_.reset();
    pending_.clear();
    pendingPos_ = 0;
}

qint64 MainPartStream::read(char *data, quint64 maxSize)
{
    quint64 done = 0;
    while (done < maxSize) {
        if (pendingPos_ == pending_.size()) {
            pending_.resize(0);   // keeps its capacity for the next piece
            pendingPos_ = 0;
            if (!refill())
                break;
            restoreLiteralMarkers(pending_);
            continue;
        }
        const qsizetype n = qsizetype(std::min<quint64>(maxSize - done, quint64(pending_.size() - pendingPos_)));
        std::memcpy(data + done, pending_.constData() + pendingPos_, size_t(n));
        pendingPos_ += n;
        done += quint64(n);
    }
    return qint64(done);
}

// The text of the current child up to its next stand-in, which then starts its table.
void MainPartStream::takeSkeletonPiece()
{
    const auto standIn = findStandIn(skeleton_, skeletonPos_);
    const qsizetype end = standIn ? standIn->start : skeleton_.size();
    pending_.append(skeleton_.constData() + skeletonPos_, end - skeletonPos_);
    skeletonPos_ = standIn ? standIn->end : skeleton_.size();
    if (standIn && standIn->table)
        table_.emplace(*standIn->table);
}

// Makes the next piece into pending_ (it may be empty); false when everything is made. A
// piece never ends inside a character, so the literal markers can be restored piece by piece.
bool MainPartStream::refill()
{
    if (table_) {
        if (table_->renderSome(pending_, PieceBytes))
            table_.reset();
        return true;
    }
    if (skeletonPos_ < skeleton_.size()) {
        takeSkeletonPiece();
        return true;
    }
    switch (stage_) {
    case Stage::Prologue:
        pending_.append(prologue_);
        stage_ = body_ ? Stage::Body : Stage::Epilogue;
        return true;
    case Stage::Body:
        skeleton_.resize(0);   // keeps its capacity unless it shares a section's text
        skeletonPos_ = 0;
        if (nextText_ < textsEnd_) {
            skeleton_ = sections_.text(nextText_++);   // shared, not copied
            return true;
        }
        if (!next_) {
            stage_ = Stage::Epilogue;
            return true;
        }
        if (FrozenSections::isStandIn(next_))
            std::tie(nextText_, textsEnd_) = sections_.texts(next_);
        else
            printNode(next_, skeleton_);
        next_ = next_.next_sibling();
        return true;
    case Stage::Epilogue:
        pending_.append(epilogue_);
        stage_ = Stage::Done;
        return true;
    case Stage::Done:
        break;
    }
    return false;
}

} // namespace drellow::docx
