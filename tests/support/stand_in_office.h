#pragma once
// A stand-in for LibreOffice's "soffice" on the command line: a shell script that reads the
// arguments as LibreOffice takes them ($out: the --outdir folder, $input: the file to convert,
// $base: its name without extension) and then runs the test's own lines, which play the
// office program: write a converted file, fail with a message, or sleep until stopped.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace drellow::testing {

// Writes the stand-in as folder/soffice, executable.
inline void writeStandInOffice(const QString &folder, const QByteArray &script)
{
    QFile file(QDir(folder).filePath(QStringLiteral("soffice")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.fileName().toStdString();
    file.write("#!/bin/sh\n"
               "out=''; prev=''; input=''\n"
               "for a in \"$@\"; do [ \"$prev\" = --outdir ] && out=\"$a\"; prev=\"$a\"; input=\"$a\"; done\n"
               "base=$(basename \"$input\"); base=${base%.*}\n"
               + script + "\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A search path that finds the stand-in in folder first, then everything else.
inline QString searchPathWith(const QString &folder)
{
    return folder + u':' + qEnvironmentVariable("PATH");
}

} // namespace drellow::testing
