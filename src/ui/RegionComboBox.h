#pragma once
// The editable province and city boxes: they tell when their list is about to open (so a list
// narrowed by typing can be made whole again) and keep the input method off, so that typing
// gives the Latin initials the filter expects.
#include <QComboBox>

namespace drellow::ui {

class RegionComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit RegionComboBox(QWidget *parent = nullptr);

    // Replaces the items without signals; the edit text and caret are left to the caller.
    void replaceItems(const QStringList &names);
    // True when an item is chosen (the text is that item), false while the user types.
    bool hasChosenItem() const;

    void showPopup() override;

signals:
    void dropDown();
};

} // namespace drellow::ui
