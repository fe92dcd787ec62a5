// The desktop program: one main window; its creation runs the start-up.
#include <QApplication>
#include <QCommandLineParser>

#include "core/temporary_files.h"
#include "core/textfile.h"

#include "ui/MainWindow.h"
#include "ui/MessageBox.h"
#include "ui/ProjectCommands.h"
#include "ui/QtTranslations.h"
#include "ui/WindowScreenshot.h"

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Drellow"_s);
    // The installed desktop entry: window managers take the window's icon and menu name from it.
    QApplication::setDesktopFileName(u"com.korvanta.Drellow"_s);
    // Copies left by a run that was killed or crashed go before this run makes its own.
    drellow::removeStaleTemporaryFiles();
    const auto qtTranslations = drellow::ui::installQtTranslations();

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(u"screenshot"_s,
                                        u"Write a picture of the window to <png> and quit."_s,
                                        u"png"_s);
    const QCommandLineOption balloon(u"invalid-cell"_s,
                                     u"With --screenshot: show the message of an invalid cell."_s);
    parser.addOption(screenshot);
    parser.addOption(balloon);
    parser.addPositionalArgument(u"project"_s, u"A project to open at start."_s);
    parser.process(app);

    if (const drellow::Status codecs = drellow::checkTextCodecs(); !codecs) {
        drellow::ui::MessageBox::failure(nullptr, codecs.error());
        return 1;
    }

    drellow::ui::MainWindow window;
    if (window.startupFailed())
        return 1;

    if (parser.isSet(screenshot)) {
        drellow::ui::ScreenshotRequest request;
        request.outputFile = parser.value(screenshot);
        request.projectFile = parser.positionalArguments().value(0);
        request.invalidCell = parser.isSet(balloon);
        return drellow::ui::takeWindowScreenshot(window, request);
    }

    window.show();
    window.projectCommands().openFromCommandLine(parser.positionalArguments());
    return app.exec();
}
