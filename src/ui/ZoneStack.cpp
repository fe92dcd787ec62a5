#include "ui/ZoneStack.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ui/ZoneNameEditor.h"
#include "ui/ZonePanel.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

ZoneStack::ZoneStack(MainWindow *main, QWidget *parent) : QWidget(parent), main_(main)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(u"Panel_ClientBottom"_s);
    bar->setFixedHeight(30);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(6, 2, 6, 2);
    auto *zonesLabel = new QLabel(u"汇水分区"_s, bar);
    QFont bold = zonesLabel->font();
    bold.setBold(true);
    zonesLabel->setFont(bold);
    auto *addButton = new QPushButton(u"添加新汇水分区"_s, bar);
    addButton->setObjectName(u"Button_AddNewCalcArea"_s);
    addButton->setAutoDefault(false);
    barLayout->addWidget(zonesLabel);
    barLayout->addStretch(1);
    barLayout->addWidget(addButton);
    layout->addWidget(bar);
    connect(addButton, &QPushButton::clicked, this, &ZoneStack::addZoneRequested);

    scrollArea_ = new QScrollArea(this);
    scrollArea_->setObjectName(u"ScrollBox1"_s);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *zones = new QWidget(scrollArea_);
    zones->setObjectName(u"ScrollBox1Contents"_s);
    zoneLayout_ = new QVBoxLayout(zones);
    zoneLayout_->setContentsMargins(0, 0, 0, 0);
    zoneLayout_->setSpacing(0);
    // The stretch takes the height the panels leave over, which keeps them together at the top. It
    // must stay the last item, because appendPanel counts on it.
    zoneLayout_->addStretch(1);
    scrollArea_->setWidget(zones);
    layout->addWidget(scrollArea_, 1);
}

ZoneStack::~ZoneStack()
{
    // Panels read the project while they go; let them go while it is still there. Each leaves
    // the list first: a grid editor closing with its panel may look at the panels still here.
    // The zone area goes out of sight first, so no panel's leaving lays out the ones behind it.
    scrollArea_->widget()->hide();
    std::vector<ZonePanel *> going;
    going.swap(panels_);
    for (ZonePanel *panel : going)
        delete panel;
}

ZonePanel *ZoneStack::appendPanel()
{
    auto *panel = new ZonePanel(main_, scrollArea_->widget());
    panels_.push_back(panel);
    // The last layout item is the stretch, so the panel goes in just before it: with two panels
    // the count is 3 and the third is inserted at 2.
    zoneLayout_->insertWidget(zoneLayout_->count() - 1, panel);
    emit panelAdded(panel);
    return panel;
}

void ZoneStack::beginBulkChange()
{
    if (bulkDepth_++ > 0)
        return;
    QWidget *zones = scrollArea_->widget();
    // isHidden reports an explicit hide, unlike isVisible, which is also false while the window
    // itself is not shown yet. An area already hidden before the change stays hidden afterwards.
    shownBeforeBulk_ = !zones->isHidden();
    if (shownBeforeBulk_)
        zones->hide();
}

void ZoneStack::endBulkChange()
{
    // An end without a begin is ignored, so the depth cannot go negative. From depth 2 the inner
    // end only counts down to 1 and leaves the area hidden.
    if (bulkDepth_ == 0 || --bulkDepth_ > 0)
        return;
    if (shownBeforeBulk_)
        scrollArea_->widget()->show();
}

void ZoneStack::removePanel(ZonePanel *panel)
{
    const qsizetype index = indexOf(panel);
    if (index < 0)
        return;
    panels_.erase(panels_.begin() + (index - 1));
    zoneLayout_->removeWidget(panel);
    panel->hide();
    // Until the deferred delete runs, the panel is still a child of the zone area, so it has to be
    // out of the list and hidden by now.
    panel->deleteLater();
}

void ZoneStack::removeAll()
{
    beginBulkChange();
    for (ZonePanel *panel : panels_) {
        zoneLayout_->removeWidget(panel);
        panel->hide();
        panel->deleteLater();
    }
    panels_.clear();
    endBulkChange();
}

ZonePanel *ZoneStack::panel(qsizetype index) const
{
    return index >= 1 && index <= count() ? panels_[size_t(index - 1)] : nullptr;
}

qsizetype ZoneStack::indexOf(const ZonePanel *panel) const
{
    // Only addresses are compared, so null or a panel already removed gives -1.
    for (size_t i = 0; i < panels_.size(); ++i)
        if (panels_[i] == panel)
            return qsizetype(i) + 1;
    return -1;
}

void ZoneStack::foldAll(bool fold)
{
    for (ZonePanel *panel : panels_) {
        panel->setFolded(fold);
        if (panel->layout())
            panel->layout()->activate();
    }
}

void ZoneStack::refreshTitles()
{
    for (ZonePanel *panel : panels_)
        panel->updateTitle();
}

void ZoneStack::rebuildRunoffMenus()
{
    for (ZonePanel *panel : panels_)
        panel->rebuildRunoffMenu();
}

void ZoneStack::setPsiColumnShown(bool shown)
{
    for (ZonePanel *panel : panels_)
        panel->setPsiColumnShown(shown);
}

void ZoneStack::clearInvalidMarks()
{
    for (ZonePanel *panel : panels_)
        panel->clearInvalidMark();
}

void ZoneStack::scrollToNewPanel(ZonePanel *panel)
{
    // The panel has its place only once it is shown (a layout shows a new child later, from
    // the event loop) and the layouts have run; scrolling before that aims at where it is not.
    panel->show();
    settleLayout();
    // A panel taller than the view shows its top (title and first rows), not its middle.
    if (panel->height() > scrollArea_->viewport()->height())
        scrollArea_->verticalScrollBar()->setValue(panel->y());
    else
        scrollArea_->ensureWidgetVisible(panel, 0, 0);
}

void ZoneStack::ensureVisible(QWidget *widget)
{
    scrollArea_->ensureWidgetVisible(widget, 0, 0);
}

void ZoneStack::settleLayout()
{
    for (ZonePanel *panel : panels_)
        if (panel->layout())
            panel->layout()->activate();
    zoneLayout_->activate();
    // Each activation may ask the level above (the zone area, then the scroll area) to lay
    // itself out again: three levels, three rounds.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

ZoneNameEditor *ZoneStack::nameEditor()
{
    // Made at first use with the window as parent, since all panels share it. The QPointer turns
    // null if the editor is destroyed, and the next call then makes a new one.
    if (!nameEditor_)
        nameEditor_ = new ZoneNameEditor(window());
    return nameEditor_;
}

void ZoneStack::hideNameEditor()
{
    if (nameEditor_)
        nameEditor_->hide();
}

} // namespace drellow::ui
