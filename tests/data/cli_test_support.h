#pragma once
// What the command-line tests share: row builders, a two-zone project, a private program
// folder holding copies of the catalogs the build produced, and drellow-cli run as a process.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "core/pipelist.h"
#include "data/project_file.h"
#include "data_test_support.h"

namespace drellow::testing {

inline QString programBuildFolder() { return QString::fromUtf8(DRELLOW_PROGRAM_FOLDER) + u'/'; }

inline QString runoffRow(const QString &kind, const QString &phi, const QString &area)
{
    return joinLoose({kind, phi, phi, area, QString()});
}

inline QString lidRow(const QString &name, const QString &area, const QString &depth,
                      const QString &ss = QStringLiteral("60"))
{
    return joinLoose({name, area, area, depth, QStringLiteral("100"), ss, QStringLiteral("100"),
                      QStringLiteral("0"), QString()});
}

// Two zones in 湖北-武汉 (85% = 43.5 mm in the shipped table), 3500 m² in all.
inline QStringList twoZoneProjectLines(const QString &targetRate = QStringLiteral("85%"),
                                       const QString &config = QStringLiteral("默认"),
                                       const QString &secondZoneName = QStringLiteral("绿 地 区"))
{
    using namespace Qt::StringLiterals;
    return {u"SIGN="_s + projectSignature(), u"DATA_VERSION=1.00"_s, u"省=湖北"_s, u"市=武汉"_s,
            u"径流系数配置文件="_s + config, u"安全系数=100"_s, u"年径流总量控制率="_s + targetRate,
            u"汇水分区个数=2"_s,
            u"1-分区名称=屋面区"_s,
            u"1-径流系数="_s + joinLoose({runoffRow(u"硬屋面"_s, u"0.9"_s, u"1000"_s)}),
            u"1-LID设施="_s + joinLoose({lidRow(u"雨水罐"_s, u"10"_s, u"2"_s)}),
            u"2-分区名称="_s + secondZoneName,
            u"2-径流系数="_s + joinLoose({runoffRow(u"绿地"_s, u"0.15"_s, u"2000"_s),
                                          runoffRow(u"下沉式绿地"_s, u"0.15"_s, u"500"_s)}),
            u"2-LID设施="_s + joinLoose({lidRow(u"下沉式绿地"_s, u"500"_s, u"0.1"_s)})};
}

// Copies the catalogs into folder (with a trailing '/'), as the program folder would hold them.
inline void copyCatalogsTo(const QString &folder)
{
    using namespace Qt::StringLiterals;
    for (const QString &name : {u"LID设施定义.txt"_s, u"汇水面种类和径流系数/默认.txt"_s})
        ASSERT_TRUE(writeBytes(folder + name, readBytes(programBuildFolder() + name))) << name.toStdString();
}

// What one run of drellow-cli gave; exitCode -1 when it crashed or did not end in time.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

inline CliRun runCli(const QStringList &arguments,
                     const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment(),
                     int timeoutMs = 60000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(programBuildFolder() + QStringLiteral("drellow-cli"), arguments);
    CliRun result;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// A temporary folder with a program folder ("program/", catalogs copied in) and room for
// projects beside it.
class CliFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("program")) + u'/';
        copyCatalogsTo(folder);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // A GBK project file in the temporary folder; its path.
    QString writeProject(const QStringList &lines, const QString &name = QStringLiteral("工程.txt"))
    {
        const QString file = path(name);
        EXPECT_TRUE(writeBytes(file, encodeLines(lines, "GBK", false)));
        return file;
    }

    QTemporaryDir dir;
    QString folder;   // ends with '/'
};

} // namespace drellow::testing
