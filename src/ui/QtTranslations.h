#pragma once
// Qt's own texts (standard buttons, the file dialog, context menus of text fields) in Chinese,
// whatever the locale: the program's texts are all Chinese, so Qt's must match them.
#include <memory>
#include <QTranslator>

namespace drellow::ui {

// Installs Qt's zh_CN translation from Qt's translations folder; the translation stays in force
// while the returned translator lives. Null (and Qt's texts stay English) when none is installed.
std::unique_ptr<QTranslator> installQtTranslations();

} // namespace drellow::ui
