// Builds the user manual "软件说明书.pdf": the Markdown chapters of docs/manual rendered with
// QTextDocument into a PDF (fonts embedded by QPdfWriter), with pictures of the program's
// windows taken offscreen while it runs.
//   make_manual --program-folder DIR --project FILE --sources DIR --out FILE.pdf [--font FILE]...
// The fonts given are the manual's own (tools/make_pdf_font.py): their text layer is the text.
#include <cstdio>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QThread>

#include "data/program_version.h"
#include "data/rainfall_database.h"
#include "net/product_settings.h"
#include "ui/AboutDialog.h"
#include "ui/InfiltrationDialog.h"
#include "ui/InfiltrationHintDialog.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"
#include "ui/WindowScreenshot.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::ui;

namespace {

// Code spans are set in a fixed-pitch family, whose Chinese would come from the system's Noto
// (with its radicals in the text layer): the manual's own font follows the fixed-pitch one.
void keepCodeInTheManualsFont(QTextDocument &doc, const QStringList &families)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            // Either the flag on the format or the font resolved from it marks a fragment as code.
            // Other text keeps the document's default font, which already lists the same families.
            if (!format.fontFixedPitch() && !format.font().fixedPitch())
                continue;
            QStringList code = format.fontFamilies().toStringList();
            // Code without a family of its own starts its list with monospace, so the manual's
            // families only fill in the characters which that font lacks.
            if (code.isEmpty())
                code = {u"monospace"_s};
            for (const QString &family : families)
                if (!code.contains(family))
                    code.append(family);
            format.setFontFamilies(code);
            // The two positions select exactly this fragment. setCharFormat replaces the whole
            // format, which is why the new one starts as a copy of the fragment's own: size,
            // weight and colour would be lost otherwise.
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
}

// Returns the exit code 1, so that main can print the reason and leave in one statement.
int failWith(const QString &reason)
{
    std::fprintf(stderr, "make_manual: %s\n", reason.toLocal8Bit().constData());
    return 1;
}

// Runs the event loop for at least ms milliseconds, so that events posted by a show or a change of
// content are handled before a picture is taken. The short sleep keeps the loop from taking a
// whole processor.
void settle(int ms = 150)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

// The widget stays visible afterwards. The image carries the screen's device pixel ratio, which
// fitPictures divides out again.
QImage picture(QWidget &widget)
{
    widget.show();
    settle();
    return widget.grab().toImage();
}

// The pictures the chapters refer to by file name.
bool takePictures(const QString &programFolder, const QString &project, const QString &workFolder,
                  QHash<QString, QImage> &pictures, QString *error)
{
    MessageBox::setTestMode(true);   // nothing may wait for a click here
    // The window gets a user folder inside the temporary work folder, apart from the folder of
    // whoever runs the tool.
    const QString userFolder = QDir(workFolder).filePath(u"user"_s);
    QDir().mkpath(userFolder);
    {
        // The surrounding block destroys the main window before the dialogs further down are
        // created.
        MainWindow window(StartupFolders{programFolder, userFolder});
        if (window.startupFailed()) {
            *error = u"the main window did not start in "_s + programFolder;
            return false;
        }
        // Both pictures come from the same window: the plain one first, then the one with the
        // invalid cell.
        for (const bool invalid : {false, true}) {
            const QString name = invalid ? u"invalid-cell.png"_s : u"main-window.png"_s;
            const QString file = QDir(workFolder).filePath(name);
            if (takeWindowScreenshot(window, {project, file, invalid}) != 0) {
                *error = u"no picture of the main window"_s;
                return false;
            }
            // The key is the bare file name, as the chapters write it, and not the path in the
            // work folder. The provider in main and fitPictures look pictures up by this key.
            pictures.insert(name, QImage(file));
        }
    }
    InfiltrationDialog calculator;
    pictures.insert(u"infiltration.png"_s, picture(calculator));
    InfiltrationHintDialog tables;
    // One dialog serves both tables. From the second round on it is already visible, so it is the
    // wait in picture() that lets the new content be drawn.
    for (const auto table : {ReferenceTable::SoilPermeability, ReferenceTable::InfiltrationArea}) {
        tables.showTable(table);
        pictures.insert(table == ReferenceTable::SoilPermeability ? u"soil-table.png"_s
                                                                   : u"area-table.png"_s,
                        picture(tables));
    }
    const RainfallDatabase &db = sharedRainfallDatabase();
    AboutDialog about(ProductSettings::builtIn().productTitle, programVersion(), db.provinceCount(),
                      db.cityCount(), ProductSettings::builtIn().makerSiteLink, {});
    pictures.insert(u"about.png"_s, picture(about));
    return true;
}

// Joins all chapters into one Markdown text. An empty result means failure, with the reason in
// error; main tests nothing else.
QString readChapters(const QString &folder, QString *error)
{
    // The file names decide the order of the chapters, and they are sorted as text: "10-x.md"
    // comes before "2-x.md", so numbers need leading zeros.
    const QStringList names = QDir(folder).entryList({u"*.md"_s}, QDir::Files, QDir::Name);
    QString text;
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = u"cannot read "_s + file.fileName();
            return {};
        }
        // The blank line ends the last paragraph of a chapter; without it the first line of the
        // next file could run into that paragraph.
        text += QString::fromUtf8(file.readAll()) + u"\n\n"_s;
    }
    if (names.isEmpty())
        *error = u"no chapters (*.md) in "_s + folder;
    return text;
}

// Pictures at their natural size, but never wider than the text column.
void fitPictures(QTextDocument &doc, const QHash<QString, QImage> &pictures, qreal maxWidth)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Markdown images are fragments of their own with an image format; everything else is
            // left alone.
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            // A name without a picture gives a null image, and that fragment keeps its format.
            const QImage image = pictures.value(format.name());
            if (image.isNull())
                continue;
            // Device pixels divided by the ratio are logical pixels, and each counts as 0.75
            // points. A picture 400 pixels wide at ratio 1 becomes 300 points; one of 800 pixels
            // would be 600 and is cut to the column, about 482 points on this page.
            const qreal width = std::min<qreal>(image.width() / image.devicePixelRatio() * 0.75, maxWidth);
            // Only the width is set; the height then follows from the image's proportions.
            format.setWidth(width);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Built on machines without a display: the windows are drawn offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable has to be set before it.
    // A platform already named in the environment is kept.
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption folderOption(u"program-folder"_s, u"The program folder."_s, u"dir"_s);
    const QCommandLineOption projectOption(u"project"_s, u"Project shown in the pictures."_s, u"file"_s);
    const QCommandLineOption sourcesOption(u"sources"_s, u"Folder of the Markdown chapters."_s, u"dir"_s);
    const QCommandLineOption outOption(u"out"_s, u"The PDF written."_s, u"file"_s);
    const QCommandLineOption fontOption(u"font"_s, u"A font of the manual's text (first)."_s, u"file"_s);
    parser.addOptions({folderOption, projectOption, sourcesOption, outOption, fontOption});
    parser.process(app);
    // Only these three are required. Without --font the text is set in the system families listed
    // below.
    if (!parser.isSet(folderOption) || !parser.isSet(sourcesOption) || !parser.isSet(outOption))
        return failWith(u"--program-folder, --sources and --out are required"_s);

    QString error;
    // The chapters are read before any window opens, so a wrong folder is reported at once.
    const QString markdown = readChapters(parser.value(sourcesOption), &error);
    if (markdown.isEmpty())
        return failWith(error);
    QTemporaryDir work;
    QHash<QString, QImage> pictures;
    // With no temporary folder takePictures is not called and error stays empty; the message below
    // tells the two cases apart by that.
    if (!work.isValid()
        || !takePictures(parser.value(folderOption), parser.value(projectOption), work.path(),
                         pictures, &error))
        return failWith(error.isEmpty() ? u"no temporary folder"_s : error);

    // QSaveFile writes beside the target and replaces it only in commit(). Each return before that
    // leaves an existing manual as it was.
    QSaveFile out(parser.value(outOption));
    if (!out.open(QIODevice::WriteOnly))
        return failWith(u"cannot write "_s + out.fileName() + u": "_s + out.errorString());
    QPdfWriter writer(&out);
    writer.setTitle(u"Drellow 海绵城市设计计算 软件说明书"_s);
    writer.setCreator(u"Drellow "_s + programVersion());
    writer.setResolution(300);
    // The side margins of 20 mm leave 170 mm of the 210 mm page for the text column.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));

    QTextDocument doc;
    QStringList families;
    for (const QString &file : parser.values(fontOption)) {
        const int id = QFontDatabase::addApplicationFont(file);
        if (id < 0)
            return failWith(u"cannot load the font "_s + file);
        // One font file can hold several families. They keep the order of the command line,
        // because the first one becomes the main font of the text.
        for (const QString &family : QFontDatabase::applicationFontFamilies(id))
            if (!families.contains(family))
                families.append(family);
    }
    // The system families come last, as a fallback. They also guarantee that constFirst() below
    // has an element when no --font was given.
    families << u"Noto Sans CJK SC"_s << u"Noto Serif CJK SC"_s << u"WenQuanYi Micro Hei"_s;
    QFont font(families.constFirst());
    font.setFamilies(families);
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setDefaultStyleSheet(u"table { border-collapse: collapse; } td, th { padding: 3px; }"_s);
    // A provider rather than addResource: printing lays out a copy of the document, and copies
    // do not carry added resources.
    QTextDocument::setDefaultResourceProvider([&pictures](const QUrl &url) -> QVariant {
        // The hash is captured by reference and has to outlive the layout and printing below. An
        // invalid QVariant tells the document that there is no such resource.
        const QImage image = pictures.value(url.toString());
        return image.isNull() ? QVariant() : QVariant(image);
    });
    doc.setMarkdown(markdown);
    // This and fitPictures change fragments that exist only once setMarkdown has built the
    // document; calling setMarkdown again would discard their work.
    keepCodeInTheManualsFont(doc, families);
    // Text column in points (the document's units when printed).
    const qreal columnWidth = writer.pageLayout().paintRect(QPageLayout::Point).width();
    fitPictures(doc, pictures, columnWidth);
    // Printing ends its painter before it returns, which completes the PDF, so the commit below
    // gets the whole file.
    doc.print(&writer);
    if (!out.commit())
        return failWith(u"cannot write "_s + out.fileName() + u": "_s + out.errorString());
    return 0;
}
