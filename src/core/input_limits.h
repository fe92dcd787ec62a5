#pragma once
// The limits that keep files from outside the program from costing unbounded time or memory.
// Every reader checks its input against these and refuses with a Chinese message; the values
// are far above anything a real project, catalog or template comes near.
#include <cstdint>

namespace drellow::limits {

// Text files the program reads whole (projects, catalogs, custom control rates, options.ini).
inline constexpr std::int64_t MaxTextFileBytes = 16LL * 1024 * 1024;
// Lines of such a file. Each line is a string of its own (some 50 bytes besides its text, and
// what a reader makes of it), so a file of short or empty lines would cost twenty times its
// size; no real file comes near this (10,000 zones take 30,000 lines, a century of daily rain
// 36,500, a custom control-rate file of 160,000 regions as many lines).
inline constexpr std::int64_t MaxTextFileLines = 200000;

// A project: zones, and rows of one zone's table (runoff or LID).
inline constexpr std::int64_t MaxZones = 10000;
inline constexpr std::int64_t MaxRowsPerZone = 10000;

// A .docx: the zip file, one unpacked part, all parts together, the number of parts.
inline constexpr std::int64_t MaxDocxFileBytes = 64LL * 1024 * 1024;
inline constexpr std::int64_t MaxDocxPartBytes = 32LL * 1024 * 1024;
inline constexpr std::int64_t MaxDocxTotalBytes = 64LL * 1024 * 1024;
inline constexpr std::int64_t MaxDocxParts = 20000;
// The XML of one part: how deep elements nest, and how many tags ('<') it may hold. The tag
// count bounds the parsed tree (about 60 bytes a node) where the byte limit alone does not.
inline constexpr int MaxXmlDepth = 256;
inline constexpr std::int64_t MaxXmlTags = 2000000;

// Entries of a catalog: LID facilities, and kinds of surface in a runoff configuration. Every
// zone panel carries a menu entry for each, and the default kinds become rows of every new zone.
inline constexpr std::int64_t MaxCatalogEntries = 1000;

// Pairs of a control-rate table (a custom line or the database's text). Rates run from 0 to
// 100 %; a thousand steps is more than any table written by hand or measured.
inline constexpr std::int64_t MaxControlRatePairs = 1000;

// Markers ("【*") in a template.
inline constexpr std::int64_t MaxTemplateMarkers = 100000;
// The largest report: its zones, and the rows of all zones together (surfaces and facilities),
// which the zones' tables and the site's tables all list. A site has 1 to 200 zones of about
// ten rows; twice the rows of 1,000 such zones is the most a report lists. Projects beyond
// these still open and calculate. At the limits a report is written in about a second and
// under 250 MB (1,000 zones of twenty rows, two zones of 10,000).
inline constexpr std::int64_t MaxReportZones = 1000;
inline constexpr std::int64_t MaxReportRows = 20000;

} // namespace drellow::limits
