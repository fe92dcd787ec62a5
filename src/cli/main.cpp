// drellow-cli: the calculator on the command line, for batch work and tests.
//   drellow-cli calc PROJECT [--json] [--program-folder DIR]
//   drellow-cli regions [PROVINCE] [--program-folder DIR]
//   drellow-cli rates PROVINCE CITY [--program-folder DIR]
//   drellow-cli rates-from-daily FILE [--rates 50,55,...] [--from YEAR] [--to YEAR] [--temperatures FILE]
//   drellow-cli report PROJECT (--book 1|2|3|PATH | --tables | --variables) -o OUT.docx|OUT.pdf
//                      [--program-folder DIR]
//   drellow-cli simulate PROJECT [--daily FILE] [--drawdown 下沉式绿地=24h,...] [--json] [--program-folder DIR]
//   drellow-cli curve PROVINCE CITY -o FILE.(emf|wmf|bmp|svg|png|pdf) [--size WxH] [--no-labels]
//                     [--program-folder DIR]
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>

#include "cli_commands.h"
#include "core/temporary_files.h"
#include "core/textfile.h"
#include "curve_command.h"
#ifdef Q_OS_WIN
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

using namespace Qt::StringLiterals;
using namespace drellow::cli;

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform asks for the runtime folder, and Qt warns when XDG_RUNTIME_DIR is not
// set (a batch job, a service): a command that shows no window has no use for that folder, and
// its stderr carries only what the command says.
void withoutRuntimeFolderWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"_s))
        return;
    if (qtHandler)
        qtHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

} // namespace

int main(int argc, char *argv[])
{
#ifdef Q_OS_WIN
    // Output is UTF-8 (QTextStream's own encoding); the console shows it so only when told.
    // Lines end in "\n" as on every system, so scripts and comparisons see the same bytes.
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    // The curve and the reports paint, which needs a GUI application (never a window: offscreen
    // unless another platform is asked for); the command is recognised before any application
    // object exists.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    const QString command = commandWord(rawArguments);
    const bool paints = command == u"curve"_s || command == u"report"_s;
    if (paints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (paints)
        qtHandler = qInstallMessageHandler(withoutRuntimeFolderWarning);
    const std::unique_ptr<QCoreApplication> app = paints ? std::make_unique<QGuiApplication>(argc, argv)
                                                         : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(u"drellow-cli"_s);
    if (command == u"curve"_s)
        return runCurveCommand();
    // Copies left by a run that was killed or crashed go before this run makes its own.
    drellow::removeStaleTemporaryFiles();
    if (const drellow::Status codecs = drellow::checkTextCodecs(); !codecs) {
        QTextStream(stderr) << codecs.detail() << Qt::endl;
        return ExitFailure;
    }
    return runCommand(QCoreApplication::arguments());
}
