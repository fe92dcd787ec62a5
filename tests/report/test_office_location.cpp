// LibreOffice on Windows is found in the folders its installer uses, not on the search path:
// the first folder that holds the program wins; folders without it, or with a file of that name
// that is no program, are passed over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "report/office_location.h"

using namespace Qt::StringLiterals;
using namespace drellow;

namespace {

// Writes a small file under the folder, which it creates if need be, and returns its absolute
// path, or an empty string if the file can't be opened. Tests compare that path with what the
// search returns.
QString makeProgram(const QString &folder, const QString &name, bool executable)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("MZ");
    file.close();
    // setPermissions replaces the whole set, so without ExeOwner the file is left with no right to
    // run on Unix, and that is what the second test needs.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return QFileInfo(file).absoluteFilePath();
}

} // namespace

TEST(OfficeLocation, TheFirstFolderHoldingTheProgramIsTaken)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // This folder is never created, while the next one exists but stays empty; the search has to
    // pass over both.
    const QString missing = root.filePath(u"无此文件夹/program"_s);
    const QString empty = root.filePath(u"Program Files (x86)/LibreOffice/program"_s);
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString registered = root.filePath(u"办公软件/LibreOffice/program"_s);
    const QString programFiles = root.filePath(u"Program Files/LibreOffice/program"_s);
    const QString inRegistered = makeProgram(registered, u"soffice.exe"_s, true);
    const QString inProgramFiles = makeProgram(programFiles, u"soffice.exe"_s, true);
    ASSERT_FALSE(inRegistered.isEmpty());

    struct Case {
        QStringList folders;
        QString found;
    };
    // The order decides: the same two programs give a different answer when the list starts with
    // the other folder. A folder with a trailing separator must still give the plain path, and
    // empty or blank entries must not count as folders.
    const Case cases[] = {
        {{missing, empty, registered, programFiles}, inRegistered},
        {{QDir::toNativeSeparators(programFiles) + QDir::separator(), registered}, inProgramFiles},
        {{QString(), u" "_s, missing, empty}, QString()},
        {{}, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findOfficeIn(c.folders, u"soffice.exe"_s), c.found) << c.folders.join(u';').toStdString();
}

#ifdef Q_OS_UNIX
// Bound to Unix because the test depends on the owner's right to run a file, which Windows doesn't
// keep as a permission bit.
TEST(OfficeLocation, AFileThatIsNoProgramIsPassedOver)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString plain = root.filePath(u"a/program"_s);
    const QString real = root.filePath(u"b/program"_s);
    // Makes sure the plain file is there. Without it the folder would be passed over for being
    // empty, and the test would prove nothing.
    ASSERT_FALSE(makeProgram(plain, u"soffice"_s, false).isEmpty());
    const QString program = makeProgram(real, u"soffice"_s, true);
    EXPECT_EQ(findOfficeIn({plain, real}, u"soffice"_s), program);
}
#endif
