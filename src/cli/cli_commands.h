#pragma once
// The commands of drellow-cli. Each writes its results to out, its errors (in Chinese, naming
// the file or region concerned) to err, and returns the process exit code.
#include <memory>
#include <optional>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "data/project_session.h"
#include "data/regions.h"

namespace drellow::cli {

enum ExitCode {
    ExitDone = 0,
    ExitFailure = 1,       // anything else: missing catalog, database, unwritable output...
    ExitUsage = 2,
    ExitStopped = 3,       // the calculation stopped at an invalid cell
    ExitNotFound = 4,      // province or city not found
    ExitNotAProject = 5,   // wrong signature, bad zone count or unreadable file
    ExitBadData = 5,       // a data file (daily rainfall) that cannot be read or holds no usable data
};

// The command word: the first argument that is neither an option nor the value of
// --program-folder ("calc", "report", ...); empty when there is none.
QString commandWord(const QStringList &arguments);

// A usage error of a command with its own options: the reason and the help text on err.
int usageError(const QCommandLineParser &parser, const QString &why, QTextStream &err);
// Parses such a command's options; returns the exit code when the command line is already
// answered (a usage error, or --help printed on out), nothing when the command should run.
std::optional<int> parseCommandOptions(QCommandLineParser &parser, const QCommandLineOption &helpOption,
                                       const QStringList &arguments, QTextStream &out, QTextStream &err);

// --program-folder DIR, as every command that reads the program folder takes it, and its value
// when it was given.
QCommandLineOption programFolderOption();
std::optional<QString> programFolderValue(const QCommandLineParser &parser, const QCommandLineOption &option);

struct Streams {
    QTextStream &out;
    QTextStream &err;
};

// Runs the command the arguments name (program name first); "curve" is not among them
// (runCurveCommand). "report" paints its pictures: it needs a QGuiApplication.
int runCommand(const QStringList &arguments);

// The program folder of --program-folder when given, else the one beside the executable or the
// data folder of an installation; absolute, ending with '/'. Nothing, with the reason on err,
// when the folder does not exist.
std::optional<QString> resolveProgramFolder(const std::optional<QString> &requested, QTextStream &err);

// The rainfall database as the program opens it: its own, or the file that the environment
// variable DRELLOW_RAINFALL_DATABASE names (opened in place with the program's key: to check a
// database file before it is built in, and to try damaged ones). False with
// "无法打开雨量数据库：" and the reason on err.
bool openDatabase(QTextStream &err);

// Prints the detail of every failure among problems (entries without one are skipped), each on
// its own line; true when there was one. A catalog or custom file that cannot be read, or a
// database query that failed, ends a command: its results would not be the program's.
bool printProblems(const QList<Error> &problems, QTextStream &err);

// A project opened for the command line as "打开工程..." opens it: the LID catalog checked, the
// rainfall database opened, a session started, the project read and calculated. code is
// ExitDone, ExitStopped (the run stopped at an invalid cell and cleared the results), or the
// exit code of the failure; every message is already on err.
struct CommandLineProject {
    int code = ExitFailure;
    std::unique_ptr<ProjectSession> session;
    OpenResult opened;
};
CommandLineProject openCommandLineProject(const QString &programFolder, const QString &projectPath,
                                          QTextStream &err);

// The control-rate grid of a city, its database opened first; nothing, with the reason on err
// and the exit code in *code, when the database, the region or its table is missing.
std::optional<ControlRateGridTexts> cityControlRates(const QString &programFolder, const QString &province,
                                                     const QString &city, QTextStream &err, int *code);

// Opens the project as the program does and prints the results of its calculation.
int runCalc(const QString &programFolder, const QString &projectPath, bool json, Streams io);
// The provinces, or the cities of one province, in list order with their initials.
int runRegions(const QString &programFolder, const QString &province, Streams io);
// The control-rate pairs of a city as the control-rate grid shows them.
int runRates(const QString &programFolder, const QString &province, const QString &city, Streams io);

} // namespace drellow::cli
