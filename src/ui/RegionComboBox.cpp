/*
 * An editable combo box without Qt's completion or automatic insertion, whose list can be swapped
 * silently and which sends a signal just before the list opens.
 */
#include "ui/RegionComboBox.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace drellow::ui {

RegionComboBox::RegionComboBox(QWidget *parent) : QComboBox(parent)
{
    // Comes first: it creates the line edit used below and installs the completer that is then
    // removed.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(20);
    // The filter replaces Qt's own completion.
    setCompleter(nullptr);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void RegionComboBox::replaceItems(const QStringList &names)
{
    const QSignalBlocker blocker(this);
    clear();
    addItems(names);
}

bool RegionComboBox::hasChosenItem() const
{
    // Typing changes the text but not the index, so both are compared.
    return currentIndex() >= 0 && itemText(currentIndex()) == currentText();
}

void RegionComboBox::showPopup()
{
    // Sent before the popup opens so that a slot can still replace the items.
    emit dropDown();
    QComboBox::showPopup();
}

} // namespace drellow::ui
