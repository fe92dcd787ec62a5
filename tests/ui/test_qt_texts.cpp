// Qt's own dialogs and buttons speak Chinese whatever the locale, as the program's texts do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include "ui/QtTranslations.h"

using namespace Qt::StringLiterals;

namespace drellow::ui::test {
namespace {

// Under the C locale (LANG=C), Qt's standard texts come from its zh_CN translation.
TEST(QtTextsTest, StandardButtonsAndTheFileDialogReadChineseUnderTheCLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    {
        const std::unique_ptr<QTranslator> translations = installQtTranslations();
        ASSERT_NE(translations, nullptr) << "Qt's zh_CN translation is not installed";

        const struct {
            QDialogButtonBox::StandardButton button;
            const char16_t *text;
        } buttons[] = {
            {QDialogButtonBox::Ok, u"确定"}, {QDialogButtonBox::Cancel, u"取消"},
            {QDialogButtonBox::Yes, u"是"}, {QDialogButtonBox::No, u"否"},
            {QDialogButtonBox::Close, u"关闭"}, {QDialogButtonBox::Save, u"保存"},
        };
        QDialogButtonBox box;
        for (const auto &b : buttons) {
            SCOPED_TRACE(QString::fromUtf16(b.text).toStdString());
            EXPECT_TRUE(box.addButton(b.button)->text().contains(QString::fromUtf16(b.text)));
        }

        QMessageBox message(QMessageBox::Question, u"询问"_s, u"?"_s, QMessageBox::Yes | QMessageBox::No);
        EXPECT_TRUE(message.button(QMessageBox::Yes)->text().contains(u"是"_s));

        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptOpen);
        auto *fileButtons = files.findChild<QDialogButtonBox *>();
        ASSERT_NE(fileButtons, nullptr);
        QStringList texts;
        for (QAbstractButton *b : fileButtons->buttons())
            texts << b->text();
        EXPECT_TRUE(texts.join(u' ').contains(u"打开"_s)) << texts.join(u' ').toStdString();
        EXPECT_TRUE(texts.join(u' ').contains(u"取消"_s)) << texts.join(u' ').toStdString();
    }
    // The translation goes with its translator: the other tests see Qt as they always do.
    QDialogButtonBox plain;
    EXPECT_EQ(plain.addButton(QDialogButtonBox::Cancel)->text(), u"Cancel"_s);
    QLocale::setDefault(before);
}

} // namespace
} // namespace drellow::ui::test
