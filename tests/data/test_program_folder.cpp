// Where the program finds its files and where it writes them: a build tree or portable folder
// writes beside itself; an installed layout (bin/ + share/drellow/) keeps the files it writes in
// the user's data folder (XDG_DATA_HOME here), starting from the installed defaults, and never
// touches share/drellow.
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include "data/custom_control_rates.h"
#include "data/lid_catalog.h"
#include "data/program_folder.h"
#include "data/regions.h"
#include "data/runoff_catalog.h"
#include "rainfall_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::rainfall_testing;

namespace {

// Every file below folder with a hash of its bytes: equal listings mean nothing was written.
QStringList folderSnapshot(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray hash =
            QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
        entries << QDir(folder).relativeFilePath(path) + u' ' + QString::fromLatin1(hash);
    }
    entries.sort();
    return entries;
}

// A temporary root with an installed layout (usr/bin, usr/share/drellow), a portable folder
// and a user home; XDG_DATA_HOME points into the home for the test's lifetime.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "the user's folder is moved with XDG_DATA_HOME, which Windows does not read";
#endif
        ASSERT_TRUE(root_.isValid());
        savedDataHome_ = qgetenv("XDG_DATA_HOME");
        hadDataHome_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(u"home/.local/share"_s)));

        ASSERT_TRUE(writeFile(path(u"usr/bin/drellow-cli"_s), "#!/bin/sh\n"));
        makeProgramFiles(installed());
        ASSERT_TRUE(writeFile(path(u"portable/drellow-cli"_s), "#!/bin/sh\n"));
        makeProgramFiles(portable());
    }

    void TearDown() override
    {
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", savedDataHome_);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    void makeProgramFiles(const QString &folder)
    {
        ASSERT_TRUE(writeFile(lidCatalogPath(folder), encoded({u"默认设施|30|60|50-70"_s}, "GBK", false)));
        ASSERT_TRUE(writeFile(folder + runoffConfigFolderName() + u"/默认.txt"_s,
                              encoded({u"汇水面种类=默认屋面|绿地"_s}, "GBK", false)));
        ASSERT_TRUE(writeFile(folder + runoffConfigFolderName() + u"/山地.txt"_s,
                              encoded({u"汇水面种类=山地屋面"_s}, "GBK", false)));
    }

    QString path(const QString &relative) const { return root_.path() + u'/' + relative; }
    QString installed() const { return path(u"usr/share/drellow/"_s); }
    QString portable() const { return path(u"portable/"_s); }
    QString userFolder() const { return path(u"home/.local/share/korvanta/Drellow/"_s); }

    QTemporaryDir root_;
    QByteArray savedDataHome_;
    bool hadDataHome_ = false;
};

} // namespace

TEST_F(ProgramFolderTest, ProgramFolderIsFoundBesideTheExecutableOrInTheInstalledDataFolder)
{
    ASSERT_TRUE(QDir().mkpath(path(u"empty/bin"_s)));
    struct Case {
        QString executableFolder;
        QString programFolder;
    };
    const Case cases[] = {
        {path(u"usr/bin"_s), installed()},                  // installed: bin/ -> share/drellow/
        {path(u"usr/bin/"_s), installed()},
        {path(u"portable"_s), portable()},                  // catalog beside the executable
        {path(u"empty/bin"_s), path(u"empty/bin/"_s)},      // nothing anywhere: reported there
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QDir(locateProgramFolder(c.executableFolder)).canonicalPath(),
                  QDir(c.programFolder).canonicalPath())
            << c.executableFolder.toStdString();
        EXPECT_TRUE(locateProgramFolder(c.executableFolder).endsWith(u'/'));
    }
    EXPECT_EQ(userDataFolder(), userFolder());
}

TEST_F(ProgramFolderTest, OnlyTheInstalledDataFolderIsLeftUnwritten)
{
    // A share/drellow look-alike without the programs in bin/ is an ordinary folder.
    makeProgramFiles(path(u"other/share/drellow/"_s));
    ASSERT_TRUE(QDir().mkpath(path(u"other/bin"_s)));
    QTemporaryDir plain;   // what the tests and --program-folder use: catalogs and nothing else
    struct Case {
        QString folder;
        bool installed;
    };
    const Case cases[] = {
        {installed(), true},
        {path(u"usr/share/drellow"_s), true},
        {portable(), false},
        {path(u"other/share/drellow/"_s), false},
        {plain.path(), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(isInstalledProgramFolder(c.folder), c.installed) << c.folder.toStdString();
        const QString expected = c.installed ? userFolder() : QDir(c.folder).absolutePath() + u'/';
        EXPECT_EQ(writableProgramFolder(c.folder), expected) << c.folder.toStdString();
    }
}

TEST_F(ProgramFolderTest, InstalledLayoutSavesCustomRatesInTheUserFolder)
{
    const QStringList installedBefore = folderSnapshot(path(u"usr"_s));
    const QString userFile = userFolder() + customControlRateFileName();

    QString error;
    ASSERT_TRUE(saveCustomControlRate(installed(), u"测试省"_s, u"甲市"_s, {{u"60"_s, u"10"_s}}, &error))
        << error.toStdString();
    ASSERT_TRUE(saveCustomControlRate(installed(), u"测试省"_s, u"乙市"_s, {{u"70"_s, u"20"_s}}, &error))
        << error.toStdString();

    // Both regions: the second save read the user's file back.
    EXPECT_EQ(readFile(userFile), encoded({u"测试省|甲市|60=10"_s, u"测试省|乙市|70=20"_s}, "GBK", false));
    EXPECT_EQ(customControlRateFilePath(installed()), userFile);
    EXPECT_EQ(folderSnapshot(path(u"usr"_s)), installedBefore);

    RegionSelection regions(nullptr, installed());
    ASSERT_TRUE(regions.loadProvinces());
    const auto table = regions.findControlRateTable(u"测试省"_s, u"乙市"_s).value();
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->table, QStringList{u"70=20"_s});
    EXPECT_TRUE(table->fromCustomFile);
    EXPECT_TRUE(regionExists(installed(), nullptr, u"测试省"_s, u"甲市"_s));
}

TEST_F(ProgramFolderTest, PortableFolderSavesBesideItself)
{
    QString error;
    ASSERT_TRUE(saveCustomControlRate(portable(), u"测试省"_s, u"甲市"_s, {{u"60"_s, u"10"_s}}, &error))
        << error.toStdString();
    EXPECT_EQ(readFile(portable() + customControlRateFileName()),
              encoded({u"测试省|甲市|60=10"_s}, "GBK", false));
    EXPECT_FALSE(QFileInfo::exists(userFolder()));
}

TEST_F(ProgramFolderTest, InstalledLayoutReadsTheUsersCopiesFirst)
{
    // Before the user has a copy, the installed defaults are read.
    QStringList lid;
    ASSERT_TRUE(loadLidCatalog(lidCatalogPath(installed()), lid));
    EXPECT_EQ(lid, QStringList{u"默认设施|30|60|50-70"_s});
    EXPECT_EQ(listRunoffConfigs(installed()), (QStringList{u"默认"_s, u"山地"_s}));

    ASSERT_TRUE(writeFile(userFolder() + lidCatalogFileName(), encoded({u"我的设施|40|70|60-80"_s}, "UTF-8", true)));
    ASSERT_TRUE(writeFile(userFolder() + runoffConfigFolderName() + u"/默认.txt"_s,
                          encoded({u"汇水面种类=我的屋面"_s}, "GBK", false)));
    ASSERT_TRUE(writeFile(userFolder() + runoffConfigFolderName() + u"/我的.txt"_s,
                          encoded({u"汇水面种类=我的绿地"_s}, "GBK", false)));

    ASSERT_TRUE(loadLidCatalog(lidCatalogPath(installed()), lid));
    EXPECT_EQ(lid, QStringList{u"我的设施|40|70|60-80"_s});
    QStringList runoff;
    ASSERT_TRUE(loadRunoffConfig(runoffConfigPath(installed(), u"默认"_s), runoff));
    EXPECT_EQ(runoff, QStringList{u"汇水面种类=我的屋面"_s});
    ASSERT_TRUE(loadRunoffConfig(runoffConfigPath(installed(), u"山地"_s), runoff));
    EXPECT_EQ(runoff, QStringList{u"汇水面种类=山地屋面"_s});   // no user copy: installed
    // Installed and user configurations together, each name once, "默认" first.
    EXPECT_EQ(listRunoffConfigs(installed()), (QStringList{u"默认"_s, u"山地"_s, u"我的"_s}));
    // A portable folder ignores the user's data folder.
    EXPECT_EQ(listRunoffConfigs(portable()), (QStringList{u"默认"_s, u"山地"_s}));
    ASSERT_TRUE(loadLidCatalog(lidCatalogPath(portable()), lid));
    EXPECT_EQ(lid, QStringList{u"默认设施|30|60|50-70"_s});
}

TEST_F(ProgramFolderTest, FirstWriteStartsFromTheInstalledDefault)
{
    const QString relative = runoffConfigFolderName() + u"/山地.txt"_s;
    const QByteArray installedBytes = readFile(installed() + relative);
    ASSERT_TRUE(QFile::setPermissions(installed() + relative, QFile::ReadOwner | QFile::ReadGroup));

    const QString target = programFilePath(installed(), relative, ProgramFileUse::Write);
    EXPECT_EQ(target, userFolder() + relative);
    EXPECT_EQ(readFile(target), installedBytes);
    EXPECT_TRUE(QFile::permissions(target) & QFile::WriteOwner);
    EXPECT_EQ(programFilePath(installed(), relative, ProgramFileUse::Read), target);

    // Later uses keep what the user wrote.
    ASSERT_TRUE(writeTextFile(target, {u"汇水面种类=改过"_s}));
    EXPECT_EQ(programFilePath(installed(), relative, ProgramFileUse::Write), target);
    EXPECT_EQ(readFile(target), encoded({u"汇水面种类=改过"_s}, "GBK", false));
    EXPECT_EQ(readFile(installed() + relative), installedBytes);

    // The catalog editors' save paths go the same way.
    EXPECT_EQ(lidCatalogSavePath(installed()), userFolder() + lidCatalogFileName());
    EXPECT_EQ(readFile(userFolder() + lidCatalogFileName()), readFile(installed() + lidCatalogFileName()));
    EXPECT_EQ(runoffConfigSavePath(installed(), u"新配置"_s),
              userFolder() + runoffConfigFolderName() + u"/新配置.txt"_s);
    EXPECT_EQ(lidCatalogSavePath(portable()), portable() + lidCatalogFileName());
    EXPECT_EQ(runoffConfigSavePath(portable(), u"默认"_s), portable() + runoffConfigFolderName() + u"/默认.txt"_s);

    // A file without an installed default: only its folder is made.
    const QString fresh = programFilePath(installed(), u"新文件夹/新.txt"_s, ProgramFileUse::Write);
    EXPECT_TRUE(QFileInfo(QFileInfo(fresh).absolutePath()).isDir());
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

// On Windows the installer's folder and every folder under Program Files belong to the
// installation, however writable they are; a copy unpacked elsewhere writes beside itself.
TEST(WindowsInstallFolder, InstallerFoldersAndProgramFilesAreInstallations)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString programFiles = root.filePath(u"Program Files"_s);
    const QString installerFolder = root.filePath(u"用户/AppData/Local/Programs/Drellow"_s);
    ASSERT_TRUE(writeFile(installerFolder + u'/' + QString::fromUtf8(WindowsUninstallerName), "MZ"));
    const QString unpacked = root.filePath(u"下载/Drellow"_s);
    ASSERT_TRUE(QDir().mkpath(unpacked));
    struct Case {
        QString folder;
        bool installed;
    };
    const Case cases[] = {
        {installerFolder, true},
        {installerFolder + u'/', true},
        {programFiles + u"/Drellow"_s, true},
        {root.filePath(u"PROGRAM FILES/Drellow/"_s), true},   // Windows names ignore case
        {programFiles, true},
        {root.filePath(u"Program Files Extra/Drellow"_s), false},   // a look-alike name
        {unpacked, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isWindowsInstallFolder(c.folder, {programFiles}), c.installed) << c.folder.toStdString();
    EXPECT_FALSE(isWindowsInstallFolder(unpacked, {}));
}
