/*
 * Turns a command line into a picture file of one city's control-rate curve. runCurveCommand first
 * has the arguments read into a CurveRequest; a usage error or a help request ends the run there
 * with its exit code, before the program folder is resolved. Otherwise the request goes on to
 * fetch the city's rates and rainfalls, build the curve from them and save it in the format chosen
 * by the output name.
 */
#include "curve_command.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

#include "chart/chart_pictures.h"
#include "chart/control_rate_chart.h"
#include "cli_commands.h"
#include "data/regions.h"

using namespace Qt::StringLiterals;

namespace drellow::cli {

namespace {

// The chart's size in the curve window when it first opens.
constexpr QSize kDefaultPictureSize(528, 281);
// Applies to either side and also appears in the usage message. The pattern in parsePictureSize
// admits five digits, so a limit above 99999 would need a wider pattern too.
constexpr int kLargestSide = 10000;

// The defaults stand for options left out. The fields are complete only when parseCurveRequest
// returns nothing; after a usage error some may still be unset.
struct CurveRequest {
    QString province;
    QString city;
    QString output;
    chart::PictureFormat format = chart::PictureFormat::Png;
    QSize size = kDefaultPictureSize;
    bool labels = true;
    std::optional<QString> programFolder;   // --program-folder, when given
};

// Reads the command line into request; the exit code when the command line is already answered
// (a usage error, or --help), nothing when the picture should be written.
std::optional<int> parseCurveRequest(const QStringList &arguments, CurveRequest &request, QTextStream &out,
                                     QTextStream &err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(u"把年径流总量控制率曲线图保存为图片"_s);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption outputOption({u"o"_s, u"output"_s}, u"输出图片（.emf .wmf .bmp .svg .png .pdf）。"_s,
                                          u"FILE"_s);
    const QCommandLineOption sizeOption(u"size"_s, u"图片尺寸（像素），默认 528x281。"_s, u"WxH"_s);
    const QCommandLineOption noLabelsOption(u"no-labels"_s, u"不标注数据。"_s);
    const QCommandLineOption folderOption = programFolderOption();
    parser.addOptions({outputOption, sizeOption, noLabelsOption, folderOption});
    parser.addPositionalArgument(u"curve"_s, u"curve PROVINCE CITY"_s);
    // Wraps the exit code so that a refusal can be returned directly as the "already answered"
    // case.
    const auto usage = [&](const QString &why) { return std::optional<int>(usageError(parser, why, err)); };
    if (const std::optional<int> answered = parseCommandOptions(parser, helpOption, arguments, out, err))
        return answered;
    const QStringList positional = parser.positionalArguments();
    // The command word is itself a positional argument, so it makes three with the province and
    // the city.
    if (positional.size() != 3 || positional.constFirst() != u"curve"_s)
        return usage(u"用法：curve PROVINCE CITY -o FILE.(emf|wmf|bmp|svg|png|pdf) [--size WxH] [--no-labels]"_s);
    request.province = positional.at(1);
    request.city = positional.at(2);
    request.output = parser.value(outputOption);
    if (request.output.isEmpty())
        return usage(u"缺少输出文件：-o FILE"_s);
    // The suffix alone picks the format, and an unknown one is refused here, before any data is
    // read.
    const std::optional<chart::PictureFormat> format = chart::pictureFormatForSuffix(QFileInfo(request.output).suffix());
    if (!format)
        return usage(u"不支持的图片格式：%1（可用 emf、wmf、bmp、svg、png、pdf）"_s.arg(request.output));
    request.format = *format;
    if (parser.isSet(sizeOption)) {
        const std::optional<QSize> size = parsePictureSize(parser.value(sizeOption));
        if (!size)
            return usage(u"图片尺寸有误：%1（应为 宽x高，1 到 %2 像素）"_s.arg(parser.value(sizeOption)).arg(kLargestSide));
        request.size = *size;
    }
    request.labels = !parser.isSet(noLabelsOption);
    request.programFolder = programFolderValue(parser, folderOption);
    return std::nullopt;
}

int writeCurve(const CurveRequest &request, QTextStream &err)
{
    const std::optional<QString> programFolder = resolveProgramFolder(request.programFolder, err);
    if (!programFolder)
        return ExitFailure;
    // When no grid comes back, the exit code that cityControlRates left in code is passed on
    // unchanged.
    int code = ExitDone;
    const std::optional<ControlRateGridTexts> grid
        = cityControlRates(*programFolder, request.province, request.city, err, &code);
    if (!grid)
        return code;
    const chart::ControlRateCurve curve = chart::buildControlRateCurve(grid->rates, grid->rainfalls);
    QString error;
    if (!chart::saveChartPicture(request.output, request.format, request.size, curve, {request.labels}, &error)) {
        err << error << Qt::endl;
        return ExitFailure;
    }
    return ExitDone;
}

} // namespace

std::optional<QSize> parsePictureSize(const QString &text)
{
    // Five digits at most keep toInt from overflowing. Blanks around the text are dropped but not
    // those inside: " 800x600 " is accepted, "800 x 600" is not.
    static const QRegularExpression pattern(u"^([0-9]{1,5})[xX×]([0-9]{1,5})$"_s);
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    // The pattern still lets 0 and 99999 through, so the range is checked on the numbers: 10000x1
    // passes, 10001x1 and 0x5 do not.
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide)
        return std::nullopt;
    return QSize(width, height);
}

int runCurveCommand()
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    CurveRequest request;
    // The arguments come from the application object, so it must exist before this call.
    if (const std::optional<int> answered = parseCurveRequest(QCoreApplication::arguments(), request, out, err))
        return *answered;
    return writeCurve(request, err);
}

} // namespace drellow::cli
