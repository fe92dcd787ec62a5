// The Program Files folders read from the environment Windows gives a program.
#include <gtest/gtest.h>
#include "core/system_folders.h"

using namespace Qt::StringLiterals;
using namespace drellow;

TEST(SystemFolders, ProgramFilesFoldersComeOnceEachFromTheEnvironment)
{
    struct Case {
        QList<std::pair<QString, QString>> variables;
        QStringList expected;
    };
    const Case cases[] = {
        {{{u"ProgramFiles"_s, u"C:\\Program Files"_s}, {u"ProgramW6432"_s, u"C:\\Program Files"_s},
          {u"ProgramFiles(x86)"_s, u"C:\\Program Files (x86)\\"_s}},
         {u"C:/Program Files"_s, u"C:/Program Files (x86)"_s}},
        {{{u"ProgramFiles"_s, u"D:\\程序\\"_s}, {u"ProgramW6432"_s, u"d:\\程序"_s}}, {u"D:/程序"_s}},
        {{{u"ProgramFiles"_s, u"  "_s}, {u"Path"_s, u"C:\\Windows"_s}}, {}},
        {{}, {}},
    };
    for (const Case &c : cases) {
        QProcessEnvironment environment;
        for (const auto &[name, value] : c.variables)
            environment.insert(name, value);
        EXPECT_EQ(programFilesFolders(environment), c.expected);
    }
}

TEST(SystemFolders, InsideMeansTheFolderOrBelowIt)
{
    struct Case {
        QString path, folder;
        bool inside;
    };
    // A shared beginning is not enough: "C:/Program Files (x86)" starts with "C:/Program Files",
    // but no separator follows there. Case, slash direction and a trailing slash make no
    // difference, ".." is resolved first, and an empty folder contains nothing.
    const Case cases[] = {
        {u"C:/Program Files/Drellow"_s, u"C:/Program Files"_s, true},
        {u"c:\\program files\\drellow\\"_s, u"C:/Program Files/"_s, true},
        {u"C:/Program Files"_s, u"C:/Program Files"_s, true},
        {u"C:/Program Files (x86)/Drellow"_s, u"C:/Program Files"_s, false},
        {u"C:/Program Files/../Users/张三"_s, u"C:/Program Files"_s, false},
        {u"C:/Users/张三"_s, QString(), false},
        {u"C:/任意"_s, u"C:/"_s, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isInsideFolder(c.path, c.folder), c.inside) << c.path.toStdString() << " in " << c.folder.toStdString();
}
