#pragma once
// drellow-cli curve: the control-rate curve of a city written as a picture, without a window.
//   drellow-cli curve PROVINCE CITY -o FILE.(emf|wmf|bmp|svg|png|pdf) [--size WxH] [--no-labels]
//                     [--program-folder DIR]
#include <optional>
#include <QSize>
#include <QStringList>

namespace drellow::cli {

// Runs the command on the arguments of the running application, which must be a
// QGuiApplication (painting needs one). Returns the exit code of cli_commands.h.
int runCurveCommand();

// "WxH" with whole numbers from 1 to 10000; none for anything else.
std::optional<QSize> parsePictureSize(const QString &text);

} // namespace drellow::cli
