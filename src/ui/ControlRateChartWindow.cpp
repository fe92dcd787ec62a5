/*
 * Draws a control-rate curve in a widget and offers it as a picture file or on the clipboard. The
 * view holds just a curve and paint options; the screen, the saved file and the copy are made from
 * these and the view's current size, which is why resizing the window sets the picture's size.
 * Saving is a free function, so other windows with such a view can use it too.
 * showControlRateCurve reads the main window's grid afresh each time, while the chart window
 * itself is kept between openings.
 */
#include "ui/ControlRateChartWindow.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QPainter>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/FileDialog.h"
#include "ui/MainWindow.h"
#include "ui/DesktopOpener.h"
#include "ui/MessageBox.h"

using namespace Qt::StringLiterals;

namespace drellow::ui {

namespace {

using chart::PictureFormat;

// The types of the save dialog, in its order; the first three are the menu's items.
struct PictureType {
    PictureFormat format;
    // Description and mask point to string literals, which live as long as the program, so the
    // table can be constexpr and own nothing.
    const char16_t *description;
    const char16_t *mask;
};
// A position here is also the save dialog's type index: picking the fourth type returns 3, which
// is looked up as SVG. Reordering the rows changes the dialog and the menu tags together.
constexpr PictureType kPictureTypes[] = {
    {PictureFormat::Emf, u"增强型图元文件", u"*.emf"},
    {PictureFormat::Wmf, u"图元文件", u"*.WMF"},
    {PictureFormat::Bmp, u"位图文件", u"*.bmp"},
    {PictureFormat::Svg, u"SVG 矢量图", u"*.svg"},
    {PictureFormat::Png, u"PNG 图片", u"*.png"},
    {PictureFormat::Pdf, u"PDF 文档", u"*.pdf"},
};

// Descriptions and masks alternate, joined by bars: the six types give twelve parts, starting with
// the EMF description, *.emf, the WMF description, *.WMF.
QString pictureFilter()
{
    QStringList parts;
    for (const PictureType &type : kPictureTypes)
        parts << QString::fromUtf16(type.description) << QString::fromUtf16(type.mask);
    return parts.join(u'|');
}

// A format missing from the table falls back to 0, the EMF entry.
int typeIndexOf(PictureFormat format)
{
    for (int i = 0; i < int(std::size(kPictureTypes)); ++i)
        if (kPictureTypes[i].format == format)
            return i;
    return 0;
}

// One opener shared by every chart view and window, created on first use. It is returned by
// reference so that setOpener can replace it.
ControlRateChartWindow::Opener &opener()
{
    static ControlRateChartWindow::Opener current;
    return current;
}


} // namespace

// With this policy the view only signals a right click; whoever owns it must supply the menu, as
// the chart window does. The object name is a default that an owner may replace.
ControlRateChartView::ControlRateChartView(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"Chart1"_s);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setMinimumSize(120, 80);
}

void ControlRateChartView::setCurve(const chart::ControlRateCurve &curve)
{
    curve_ = curve;
    update();
}

void ControlRateChartView::setPointLabelsShown(bool shown)
{
    options_.showPointLabels = shown;
    update();
}

// Nothing is cached: each paint draws the curve anew into the whole widget, so it follows any
// change of size.
void ControlRateChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    chart::paintControlRateChart(painter, QRectF(rect()), curve_, options_);
}

ControlRateChartWindow::ControlRateChartWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"FlowChartWindow"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setFont(QFont(u"Tahoma"_s, 8));
    chart_ = new ControlRateChartView(this);
    note_ = new QLabel(u"说明：调整窗体到所需尺寸后点右键保存图片。"_s, this);
    note_->setObjectName(u"Label1"_s);
    note_->setFixedHeight(25);
    note_->setAlignment(Qt::AlignCenter);
    // A label does not fill its background by default; without this the Window colour set below
    // would not show.
    note_->setAutoFillBackground(true);
    QPalette notePalette = note_->palette();
    notePalette.setColor(QPalette::Window, notePalette.color(QPalette::ToolTipBase));
    notePalette.setColor(QPalette::WindowText, Qt::red);
    note_->setPalette(notePalette);
    QFont bold = note_->font();
    bold.setBold(true);
    note_->setFont(bold);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chart_, 1);
    layout->addWidget(note_);
    buildContextMenu();
    resize(528, 306);
    // Centres the window over the parent's top-level frame, so it must follow resize. At 528 by
    // 306 the offset is 264 and 153: a parent centred at (800, 500) puts the corner at (536, 347).
    if (parent) {
        const QRect area = parent->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void ControlRateChartWindow::buildContextMenu()
{
    menu_ = new QMenu(this);
    menu_->setObjectName(u"PopupMenu1"_s);
    const std::pair<PictureFormat, QString> items[] = {
        {PictureFormat::Emf, u"保存图片（EMF格式）"_s},
        {PictureFormat::Wmf, u"保存图片（WMF格式）"_s},
        {PictureFormat::Bmp, u"保存图片（BMP格式）"_s},
    };
    for (const auto &[format, caption] : items) {
        QAction *action = menu_->addAction(caption);
        action->setObjectName(u"Menu_Saveas"_s + chart::pictureSuffix(format).toUpper());
        // EMF, WMF and BMP get 1, 2 and 3. The handler below uses the captured format, not this
        // number.
        action->setData(typeIndexOf(format) + 1);   // the item's tag
        connect(action, &QAction::triggered, this, [this, format] { savePicture(format); });
    }
    QAction *copy = menu_->addAction(u"复制图片"_s);
    copy->setObjectName(u"Menu_CopyPicture"_s);
    connect(copy, &QAction::triggered, this, &ControlRateChartWindow::copyPicture);
    menu_->addSeparator();
    labelsAction_ = menu_->addAction(u"标注数据"_s);
    labelsAction_->setObjectName(u"Menu_ShowNumber"_s);
    labelsAction_->setCheckable(true);
    // Set before the connection is made, so the view is not told; the mark has to agree with the
    // option the view starts with.
    labelsAction_->setChecked(true);
    connect(labelsAction_, &QAction::toggled, chart_, &ControlRateChartView::setPointLabelsShown);
    // The signal gives a position inside the chart, while popup wants screen coordinates.
    connect(chart_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { menu_->popup(chart_->mapToGlobal(at)); });
}

// Row 0 holds the rates and row 1 the rainfalls, from column 1 on; five columns give four pairs. A
// missing item becomes an empty string rather than being skipped, so each rate keeps its rainfall
// at the same index.
void ControlRateChartWindow::setCurveFromGrid(const QTableWidget &grid, const QString &province, const QString &city)
{
    QStringList rates, rainfalls;
    for (int column = 1; column < grid.columnCount(); ++column) {
        const QTableWidgetItem *rate = grid.item(0, column);
        const QTableWidgetItem *rainfall = grid.item(1, column);
        rates << (rate ? rate->text() : QString());
        rainfalls << (rainfall ? rainfall->text() : QString());
    }
    setCurve(chart::buildControlRateCurve(rates, rainfalls), province, city);
}

void ControlRateChartWindow::setCurve(const chart::ControlRateCurve &curve, const QString &province,
                                      const QString &city)
{
    // The title also serves savePicture as the proposed file name.
    setWindowTitle(chart::curveWindowTitle(province, city));
    chart_->setCurve(curve);
}

// Returns the path written, or an empty string when the user cancels or the saving fails; a
// failure has already been reported.
QString saveChartViewPicture(QWidget *parent, const ControlRateChartView &view, const QString &baseName,
                             PictureFormat preselected)
{
    // Goes into the dialog as the preselected type and comes back as the user's choice. It is
    // clamped before the lookup, so -1 would read the first entry and 6 the last.
    int typeIndex = typeIndexOf(preselected);
    const QString proposed = baseName + u'.' + chart::pictureSuffix(preselected);
    const QString chosen = FileDialog::getSaveFileName(parent, u"保存图片"_s, pictureFilter(), proposed, &typeIndex);
    if (chosen.trimmed().isEmpty())
        return QString();
    // The type left chosen in the dialog decides the format, and the name gets its ending.
    const PictureFormat format = kPictureTypes[std::clamp(typeIndex, 0, int(std::size(kPictureTypes)) - 1)].format;
    const QString path = chart::withPictureSuffix(chosen, format);
    QString error;
    // The picture never takes the place of the project it was made from.
    QList<KeptFile> kept;
    // Climbs from the dialog through its parents to the main window. A project without a file name
    // yet has nothing to protect, and the list stays empty.
    for (const QWidget *w = parent; w; w = w->parentWidget()) {
        if (const auto *main = qobject_cast<const MainWindow *>(w); main && !main->projectFileName().isEmpty()) {
            kept.append({main->projectFileName(), u"工程文件"_s});
            break;
        }
    }
    if (!chart::saveChartPicture(path, format, view.size(), view.curve(), view.options(), &error, kept)) {
        MessageBox::error(parent, error);
        return QString();
    }
    // Reached only after a successful save; the path is returned whatever comes of the opening.
    openOnDesktop(parent, QUrl::fromLocalFile(path), opener(),
                  u"图片已保存到：%1"_s.arg(QDir::toNativeSeparators(path)));
    return path;
}

void ControlRateChartWindow::savePicture(PictureFormat preselected)
{
    // A cancelled or failed save keeps the path of the last successful one.
    if (const QString path = saveChartViewPicture(this, *chart_, windowTitle(), preselected); !path.isEmpty())
        lastSaved_ = path;
}

void ControlRateChartWindow::copyPicture()
{
    // Carries the picture both as a bitmap and as SVG, so the receiving program can take the form
    // it supports. The clipboard becomes the owner, so the object is not deleted here.
    auto *data = new QMimeData;
    data->setImageData(chart::renderChartImage(chart_->size(), chart_->curve(), chart_->options()));
    data->setData(u"image/svg+xml"_s,
                  chart::renderChartPicture(PictureFormat::Svg, chart_->size(), chart_->curve(), chart_->options()));
    QGuiApplication::clipboard()->setMimeData(data);
}

// The parameter hides the function of the same name, which is why the body spells out the full
// namespace.
void ControlRateChartWindow::setOpener(Opener opener)
{
    ::drellow::ui::opener() = std::move(opener);
}

ControlRateChartWindow *showControlRateCurve(MainWindow *window)
{
    // Reusing the window keeps its size and the state of the label switch between openings.
    auto *curve = window->findChild<ControlRateChartWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!curve)
        curve = new ControlRateChartWindow(window);
    const RegionSelection &regions = window->regions();
    // If the grid is not found, the window still opens, with the curve it had before.
    if (const auto *grid = window->findChild<QTableWidget *>(u"StringGrid_ControlRate"_s))
        curve->setCurveFromGrid(*grid, regions.chosenProvinceItem(), regions.chosenCityItem());
    curve->exec();
    return curve;
}

// Needs the button to exist already, and does nothing without it. Call it once: a second
// connection would open the window again after it is closed.
void installControlRateCurve(MainWindow *window)
{
    auto *button = window->findChild<QPushButton *>(u"Button_showFlowChart"_s);
    if (!button)
        return;
    button->setEnabled(true);
    QObject::connect(button, &QPushButton::clicked, window, [window] { showControlRateCurve(window); });
}

} // namespace drellow::ui
