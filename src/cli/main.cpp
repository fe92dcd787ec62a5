// drellow-cli: the calculator on the command line, for batch work and tests.
//   drellow-cli calc PROJECT [--json] [--program-folder DIR]
//   drellow-cli regions [PROVINCE] [--program-folder DIR]
//   drellow-cli rates PROVINCE CITY [--program-folder DIR]
//   drellow-cli rates-from-daily FILE [--rates 50,55,...] [--from YEAR] [--to YEAR] [--temperatures FILE]
//   drellow-cli curve PROVINCE CITY -o FILE.(emf|wmf|bmp|svg|png|pdf) [--size WxH] [--no-labels]
#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include "core/temporary_files.h"
#include "core/textfile.h"
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "cli_commands.h"
#include "curve_command.h"
#include "daily_rates_command.h"
#include "data/program_folder.h"
#include "report_command.h"

using namespace Qt::StringLiterals;
using namespace drellow::cli;

int main(int argc, char *argv[])
{
    // The curve command paints, so it starts a GUI application of its own instead of this one;
    // it is recognised before any application object exists.
    QStringList rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (commandWord(rawArguments) == u"curve"_s)
        return runCurveCommand(argc, argv);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"drellow-cli"_s);
    // Copies left by a run that was killed or crashed go before this run makes its own.
    drellow::removeStaleTemporaryFiles();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (const drellow::Status codecs = drellow::checkTextCodecs(); !codecs) {
        err << codecs.detail() << Qt::endl;
        return ExitFailure;
    }
    // The report and rates-from-daily commands have options of their own that the common parser
    // would reject, so they are dispatched before it.
    const QString requested = commandWord(QCoreApplication::arguments());
    if (requested == u"report"_s)
        return runReportCommand(QCoreApplication::arguments());
    if (requested == u"rates-from-daily"_s)
        return runRatesFromDailyCommand(QCoreApplication::arguments());

    QCommandLineParser parser;
    parser.setApplicationDescription(u"海绵城市设计计算（命令行）"_s);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption jsonOption(u"json"_s, u"以 JSON 输出计算结果（calc）。"_s);
    const QCommandLineOption folderOption(u"program-folder"_s, u"程序文件夹（目录、配置文件所在处），默认为本程序所在文件夹。"_s,
                                          u"DIR"_s);
    parser.addOption(jsonOption);
    parser.addOption(folderOption);
    parser.addPositionalArgument(u"command"_s, u"calc PROJECT | regions [PROVINCE] | rates PROVINCE CITY | rates-from-daily FILE [--rates ...] [--from YEAR] [--to YEAR] [--temperatures FILE] | report PROJECT (--book 1|2|3|PATH | --tables | --variables) -o OUT.docx | curve PROVINCE CITY -o FILE"_s);

    const auto usage = [&](const QString &why) {
        if (!why.isEmpty())
            err << why << Qt::endl;
        err << parser.helpText();
        err.flush();
        return ExitUsage;
    };

    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet(helpOption)) {
        out << parser.helpText();
        return ExitDone;
    }

    // Beside the executable, or the data folder of an installation.
    QString programFolder = drellow::locateProgramFolder(QCoreApplication::applicationDirPath());
    if (parser.isSet(folderOption)) {
        programFolder = parser.value(folderOption);
        if (!QFileInfo(programFolder).isDir()) {
            err << u"程序文件夹不存在：%1"_s.arg(QDir::toNativeSeparators(programFolder)) << Qt::endl;
            return ExitFailure;
        }
    }
    programFolder = QDir(programFolder).absolutePath() + u'/';

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    const Streams io{out, err};
    if (parser.isSet(jsonOption) && command != u"calc"_s)
        return usage(u"--json 只用于 calc 命令。"_s);
    if (command == u"calc"_s && args.size() == 2)
        return runCalc(programFolder, args[1], parser.isSet(jsonOption), io);
    if (command == u"regions"_s && args.size() <= 2)
        return runRegions(programFolder, args.value(1), io);
    if (command == u"rates"_s && args.size() == 3)
        return runRates(programFolder, args[1], args[2], io);
    if (command.isEmpty())
        return usage(u"缺少命令。"_s);
    return usage(u"命令或参数有误：%1"_s.arg(args.join(u' ')));
}
