// Failures on the way in reach the user: a damaged rainfall database (a real SQLCipher file,
// damaged on disk) and catalogs that exist but cannot be read, through the session and through
// drellow-cli as a real process; and the wording carries no second "错误：".
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/program_version.h"
#include "data/project_session.h"
#include "data/rainfall_database.h"
#include "data/runoff_catalog.h"
#include "cli_test_support.h"
#include "rainfall_test_support.h"

using namespace Qt::StringLiterals;
using namespace drellow;
using namespace drellow::testing;
using namespace drellow::rainfall_testing;

namespace {

TEST(DamagedDatabase, AQueryThatFailsIsAnErrorNotAnEmptyAnswer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"flipped.db"_s);
    ASSERT_TRUE(writeDamagedDatabase(path, Damage::DataPageFlipped));
    RainfallDatabase db;
    // The version and the counts read intact pages: the damage shows only where T_Data is read.
    const RainfallOpenResult opened = db.openFile(path, rainfallDatabaseKey());
    ASSERT_TRUE(opened.ok()) << opened.detail().toStdString();
    EXPECT_EQ(db.provinceNames().value(), QStringList{u"湖北"_s});
    const auto table = db.controlRateData(2);
    ASSERT_FALSE(table.ok());
    EXPECT_EQ(table.code(), ErrorCode::Database);
    EXPECT_FALSE(table.detail().isEmpty());

    // The session carries on with what it could read, and says what failed.
    QTemporaryDir program;
    copyCatalogsTo(program.path() + u'/');
    ProjectSession session(program.path() + u'/', &db);
    const InitResult init = session.initProject();
    ASSERT_TRUE(init.ok());
    ASSERT_EQ(init.problems.size(), 1);
    EXPECT_EQ(init.problems.first().code, ErrorCode::Database);
    EXPECT_EQ(init.problems.first().detail, table.detail());
    EXPECT_TRUE(session.model().controlRateTable.isEmpty());
}

TEST(DamagedDatabase, TheOpenFailsWhenTheChecksCannotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"short.db"_s);
    ASSERT_TRUE(writeDamagedDatabase(path, Damage::TruncatedAfterCities));
    RainfallDatabase db;
    const RainfallOpenResult opened = db.openFile(path, rainfallDatabaseKey());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.code(), ErrorCode::Database);
    EXPECT_FALSE(opened.detail().isEmpty());

    // A path that does not exist fails and leaves no empty database behind.
    RainfallDatabase none;
    EXPECT_EQ(none.openFile(dir.filePath(u"none.db"_s), rainfallDatabaseKey()).code(), ErrorCode::Database);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"none.db"_s)));
}

TEST(CatalogFailures, AnUnreadableCatalogIsAProblemAMissingOneIsNot)
{
    struct Case {
        const char *what;
        QString relativePath;   // made a folder: it exists, but cannot be read as a file
        bool removeInstead;     // removed: the ordinary "missing" case
        int problems;
    };
    const Case cases[] = {
        {"runoff configuration is a folder", u"汇水面种类和径流系数/默认.txt"_s, false, 1},
        {"runoff configuration missing", u"汇水面种类和径流系数/默认.txt"_s, true, 0},
        {"custom control-rate file is a folder", u"自定义年径流总量控制率.txt"_s, false, 1},
    };
    ASSERT_TRUE(openRainfallDatabase().ok());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir program;
        const QString folder = program.path() + u'/';
        copyCatalogsTo(folder);
        QFile::remove(folder + c.relativePath);
        if (!c.removeInstead) {
            ASSERT_TRUE(QDir().mkpath(folder + c.relativePath));
        }
        ProjectSession session(folder, &sharedRainfallDatabase());
        const InitResult init = session.initProject();
        ASSERT_TRUE(init.ok());
        ASSERT_EQ(init.problems.size(), c.problems);
        if (c.problems == 0)
            continue;
        EXPECT_EQ(init.problems.first().code, ErrorCode::FileUnreadable);
        EXPECT_TRUE(init.problems.first().detail.contains(c.relativePath.section(u'/', -1)))
            << init.problems.first().detail.toStdString();
        EXPECT_FALSE(init.problems.first().detail.contains(u"错误"_s));
    }
}

class CliFailures : public CliFolderTest {
protected:
    void SetUp() override
    {
        CliFolderTest::SetUp();
        project = writeProject(twoZoneProjectLines());
    }

    // With the program's own database, or the damaged one named.
    CliRun run(const QStringList &arguments, const QString &database = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DRELLOW_RAINFALL_DATABASE"_s);
        if (!database.isEmpty())
            env.insert(u"DRELLOW_RAINFALL_DATABASE"_s, database);
        return runCli(QStringList(arguments) << u"--program-folder"_s << folder, env);
    }

    QString project;
};

TEST_F(CliFailures, DamagedDatabasesEndTheCommandsWithTheReason)
{
    const QString flipped = dir.filePath(u"flipped.db"_s);
    const QString truncated = dir.filePath(u"short.db"_s);
    ASSERT_TRUE(writeDamagedDatabase(flipped, Damage::DataPageFlipped));
    ASSERT_TRUE(writeDamagedDatabase(truncated, Damage::TruncatedAfterCities));
    const QString garbage = dir.filePath(u"garbage.db"_s);
    ASSERT_TRUE(writeFile(garbage, QByteArray(8192, 'x')));

    struct Case {
        QString database;
        QStringList args;
        QString start;   // the first words of the message
    };
    const QList<Case> cases = {
        // The table query fails: not "no table" (exit 4) and not a result.
        {flipped, {u"calc"_s, project}, QString()},
        {flipped, {u"rates"_s, u"湖北"_s, u"武汉"_s}, QString()},
        {flipped, {u"report"_s, project, u"--tables"_s, u"-o"_s, dir.filePath(u"t.docx"_s)}, QString()},
        {truncated, {u"calc"_s, project}, u"无法打开雨量数据库："_s},
        {garbage, {u"regions"_s}, u"无法打开雨量数据库："_s},
        {dir.filePath(u"none.db"_s), {u"regions"_s}, u"无法打开雨量数据库：没有这个文件"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString() + " on " + QFileInfo(c.database).fileName().toStdString());
        const CliRun r = run(c.args, c.database);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_FALSE(r.err.trimmed().isEmpty());
        EXPECT_TRUE(r.err.startsWith(c.start)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(u"错误"_s)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"t.docx"_s)));
    }
    // The same database undamaged answers.
    ASSERT_TRUE(makeDatabase(flipped, rainfallDatabaseKey(), programVersion(),
                             {{1, u"湖北", 0, 1, 1}, {2, u"武汉", 1, 1, 1}}, {{2, u"80=33.6|85=43.5"}}));
    const CliRun intact = run({u"rates"_s, u"湖北"_s, u"武汉"_s}, flipped);
    EXPECT_EQ(intact.exitCode, 0) << intact.err.toStdString();
}

TEST_F(CliFailures, AnUnreadableCatalogEndsTheCommand)
{
    const QString config = folder + u"汇水面种类和径流系数/默认.txt"_s;
    ASSERT_TRUE(QFile::remove(config));
    ASSERT_TRUE(QDir().mkpath(config));
    for (const QStringList &args : {QStringList{u"calc"_s, project},
                                    QStringList{u"report"_s, project, u"--tables"_s, u"-o"_s,
                                                dir.filePath(u"t.docx"_s)}}) {
        SCOPED_TRACE(args.first().toStdString());
        const CliRun r = run(args);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"默认.txt"_s)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(u"不是普通文件"_s)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(u"错误"_s)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"t.docx"_s)));
}

} // namespace
