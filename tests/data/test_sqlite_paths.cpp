// A Chinese user name puts Chinese characters in the paths of the database copy; SQLite must be
// given the file's name in UTF-8 there, not in the system's code page (which cannot hold it).
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include "data/sqlite_connection.h"

using namespace Qt::StringLiterals;
using namespace drellow;

TEST(SqlitePaths, AnEncryptedDatabaseInAFolderWithAChineseNameOpensWhereItWasAskedFor)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(u"用户/张三 的文件/临时"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + u"/雨量资料.db"_s;
    SqliteOpenSettings settings;
    settings.key = "测试口令";
    QString error;
    {
        SqliteConnection created;
        ASSERT_TRUE(created.open(path, settings, &error)) << error.toStdString();
        ASSERT_TRUE(created.execute(u"CREATE TABLE 城市(名称 TEXT)"_s, &error)) << error.toStdString();
        ASSERT_TRUE(created.execute(u"INSERT INTO 城市 VALUES('武汉')"_s, &error)) << error.toStdString();
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"雨量资料.db"_s});

    settings.create = false;
    SqliteConnection reopened;
    ASSERT_TRUE(reopened.open(path, settings, &error)) << error.toStdString();
    SqliteStatement query = reopened.prepare(u"SELECT 名称 FROM 城市"_s, &error);
    ASSERT_TRUE(query.isValid()) << error.toStdString();
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.text(0), u"武汉"_s);
}
