// The filters of the file dialogs: the program writes them as "说明|*.a;*.b", Qt wants blanks.
#include <gtest/gtest.h>

#include "ui/FileDialog.h"

using namespace Qt::StringLiterals;
using drellow::ui::FileDialog;

TEST(FileDialogFilter, PatternListsBecomeBlankSeparated)
{
    struct Case { QString pipe; QString qt; };
    const Case cases[] = {
        {u"文本文件(*.txt)|*.txt|所有文件(*.*)|*.*"_s, u"文本文件(*.txt);;所有文件(*.*)"_s},
        {u"Word文档|*.doc;*.docx"_s, u"Word文档(*.doc *.docx)"_s},
        {u"计算书模版(*.doc;*.dot;*.docx)|*.doc;*.dot;*.docx"_s, u"计算书模版(*.doc *.dot *.docx)"_s},
        {u"全部"_s, u"全部"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pipe.toStdString());
        EXPECT_EQ(FileDialog::qtFilter(c.pipe), c.qt);
    }
}
