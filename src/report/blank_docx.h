#pragma once
// The parts of an empty A4 document: body text, heading, caption, TOC and footer styles with
// Chinese fonts (宋体 body, 黑体 headings) declared for East Asian text.
#include "report/docx_package.h"

namespace drellow {

DocxPackage blankDocxPackage();

} // namespace drellow
