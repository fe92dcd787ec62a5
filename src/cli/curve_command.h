#pragma once
// drellow-cli curve: the control-rate curve of a city written as a picture, without a window.
//   drellow-cli curve PROVINCE CITY -o FILE.(emf|wmf|bmp|svg|png|pdf) [--size WxH] [--no-labels]
//                     [--program-folder DIR]
#include <optional>
#include <QSize>
#include <QStringList>

namespace drellow::cli {

// Runs the command in a GUI application of its own on the offscreen platform (unless another
// platform is asked for). Returns the exit code of cli_commands.h.
int runCurveCommand(int &argc, char **argv);

// "WxH" with whole numbers from 1 to 10000; none for anything else.
std::optional<QSize> parsePictureSize(const QString &text);

} // namespace drellow::cli
