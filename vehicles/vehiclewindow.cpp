// SPDX-License-Identifier: GPL-2.0-or-later
#include "vehiclewindow.h"

#include "boundwidgets.h"
#include "data1.h"
#include "datagrid.h"
#include "duedatelabel.h"
#include "errors.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "labelled.h"
#include "messages.h"
#include "navigator.h"
#include "plateprefixguard.h"
#include "programfolder.h"
#include "ticketbookswindow.h"
#include "safetynoteswindow.h"
#include "photowindow.h"
#include "ownerhistorywindow.h"
#include "vehiclepictures.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Here label is the text shown beside the box, while field is the dataset column it is bound to
// and also the control's object name. They differ in one entry: the box labelled 营运证年审日期 is bound
// to 营审日期, so a changed caption must not be copied into field.
struct FieldBox {
    int row;
    const char16_t* label;
    const char16_t* field;
};

// The vehicle fields as the window lays them out, row by row.
constexpr FieldBox kFields[] = {
    {1, u"车号", u"车号"},         {1, u"品牌", u"品牌"},           {1, u"颜色", u"颜色"},
    {1, u"计价器号", u"计价器号"}, {2, u"车主姓名", u"车主姓名"},   {2, u"手机", u"手机"},
    {2, u"电话", u"电话"},         {3, u"身份证号", u"身份证号"},   {3, u"住址", u"住址"},
    {4, u"自编号", u"自编号"},     {4, u"发动机号", u"发动机号"},   {4, u"底盘号", u"底盘号"},
    {5, u"车主性别", u"车主性别"}, {5, u"附加费号", u"附加费号"},   {5, u"年审日期", u"年审日期"},
    {6, u"营运证年审日期", u"营审日期"}, {6, u"营运证号", u"营运证号"}, {6, u"二维日期", u"二维日期"},
    {7, u"入户日期", u"入户日期"}, {7, u"投保日", u"投保日"},       {7, u"投保时长", u"投保时长"},
};

// These two prompts swap in the label beside the search box. The second starts with a space, which
// CheckBox1Click trims off before using it as the accessible name.
const QString kPlateMode = QStringLiteral("请输入车号");
const QString kOwnNumberMode = QStringLiteral(" 输入自编号");

} // namespace

// The order of building matters: createFields sets m_plate, which the connections further down
// use. The picture panel is built before it, which works because its doors read m_plate only when
// clicked.
Tcar::Tcar(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("car"));
    setWindowTitle(QStringLiteral("车辆详细情况"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    auto* layout = new QVBoxLayout(this);
    createTopBar(layout);

    // The doors scroll beside the fields, so a laptop screen at 125 % still shows every field, the
    // drivers and their buttons.
    auto* doors = new QScrollArea(this);
    doors->setObjectName(QStringLiteral("DoorsScroll"));
    doors->setFrameShape(QFrame::NoFrame);
    doors->setFocusPolicy(Qt::NoFocus);
    doors->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    doors->setWidgetResizable(true);
    QWidget* panel = createPicturePanel();
    doors->setWidget(panel);
    // The width leaves room for the vertical scroll bar beside the panel, so the bar does not
    // cover the pictures when it appears. With a bar of 16 pixels that is 120 + 16 = 136.
    doors->setFixedWidth(panel->width() + doors->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    auto* middle = new QHBoxLayout;
    middle->addWidget(doors);
    auto* right = new QVBoxLayout;
    right->addWidget(createFields());
    right->addWidget(createDrivers(), 1);
    middle->addLayout(right, 1);
    layout->addLayout(middle, 1);

    // The hook captures this, so the window has to live for as long as the data module may call
    // it.
    m_data.vehicleScrollHook = [this] { UpdateLaidUpLabel(); };
    // textEdited fires for the user's typing but not for setText, so loading another vehicle into
    // the box does not count as typing.
    connect(m_plate, &QLineEdit::textEdited, this, [this] { m_plateTyped = true; });
    // The flag belongs to a single edit: once the dataset is in neither Edit nor Insert, a plate
    // typed earlier must not make refuseShortPlate stop a later store.
    connect(m_data.ADODataSet1, &Dataset::stateChanged, this, [this](Dataset::State state) {
        if (state != Dataset::State::Edit && state != Dataset::State::Insert)
            m_plateTyped = false;
    });
    // The slot runs directly inside the dataset's emit, and refuseShortPlate relies on that: its
    // exception has to unwind through the code that is storing the record. A queued connection
    // would run it too late to stop anything.
    connect(m_data.ADODataSet1, &Dataset::collectingEdits, this, &Tcar::refuseShortPlate);
    // The main window's F2 does not reach past this modal window, so it has its own.
    connectGuarded(new QShortcut(Qt::Key_F2, this), &QShortcut::activated, this, [this] {
        const Dataset& vehicles = *m_data.ADODataSet1;
        // With no current row the signal still goes out, with an empty plate, so receivers must
        // cope with one.
        emit feePaymentRequested(vehicles.currentRow() >= 0 ? vehicles.fieldValue(QStringLiteral("车号")).toString() : QString());
    });
    resize(1000, 700);
}

// province is a callable that may be unset, in which case the prefix is empty. It is asked anew on
// each call, so a changed setting takes effect without rebuilding the window.
QString Tcar::prefix() const
{
    return m_data.province ? m_data.province() : QString();
}

void Tcar::createTopBar(QVBoxLayout* layout)
{
    auto* bar = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(VehiclePictures::taxi(QSize(96, 48)));
    bar->addWidget(picture);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Edit1"));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: #fff8dc; }"));
    // This guard is kept in a member because CheckBox1Click switches it off while searching by own
    // number. The one on the plate field is not kept, as nothing here switches it.
    m_searchGuard = new PlatePrefixGuard(m_search, [this] { return prefix(); });
    m_prompt = labelFor(kPlateMode, m_search, this);
    m_prompt->setObjectName(QStringLiteral("Label1"));
    m_byOwnNumber = new QCheckBox(QStringLiteral("按自编号查找"), this);
    m_byOwnNumber->setObjectName(QStringLiteral("CheckBox1"));
    // clicked answers only the user. Setting the box from code would not run CheckBox1Click, and
    // the prompt, guard and search text would then stay in the old mode.
    connectGuarded(m_byOwnNumber, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });

    auto* find = new QPushButton(QStringLiteral("查找(&F)"), this);
    find->setObjectName(QStringLiteral("BitBtn1"));
    connectGuarded(find, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    m_save = new QPushButton(QStringLiteral("保存(&S)"), this);
    m_save->setObjectName(QStringLiteral("SaveButton"));
    connectGuarded(m_save, &QPushButton::clicked, this, [this] { SaveClick(); });
    auto* print = new QPushButton(QStringLiteral("打印(&P)"), this);
    print->setObjectName(QStringLiteral("PrintButton"));
    connectGuarded(print, &QPushButton::clicked, this, &Tcar::printArchiveRequested);
    // Push buttons in a QDialog are auto-default, so Enter in a text box would press one of them.
    // Turning this off keeps Enter from searching, storing or printing by accident.
    for (QPushButton* b : {find, m_save, print})
        b->setAutoDefault(false);

    bar->addWidget(m_prompt);
    bar->addWidget(m_byOwnNumber);
    bar->addWidget(m_search, 1);
    bar->addWidget(find);
    bar->addWidget(m_save);
    bar->addWidget(print);
    layout->addLayout(bar);

    auto* navigation = new QHBoxLayout;
    m_navigator = new Navigator(this);
    m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
    m_navigator->setDataSource(m_data.DataSource1);
    m_navigator->setVisibleButtons({Navigator::First, Navigator::Prior, Navigator::Next, Navigator::Last, Navigator::Insert,
                                    Navigator::Delete, Navigator::Edit, Navigator::Post, Navigator::Cancel});
    // The hints stand in the same order as the nine buttons above; a button added or moved there
    // needs the same change here.
    m_navigator->setHints({"车辆记录-第一个", "车辆记录-上一个", "车辆记录-下一个", "车辆记录-最后一个", "车辆记录-增加",
                           "车辆记录-删除", "车辆记录-修改", "车辆记录-保存", "车辆记录-取消"});
    m_navigator->setSubject(QStringLiteral("车辆记录"));
    connectGuarded(m_navigator, &Navigator::clicked, this, &Tcar::afterNavigatorClick);
    auto* layUp = new QPushButton(QStringLiteral("报停/恢复(&L)"), this);
    layUp->setObjectName(QStringLiteral("LayUpButton"));
    layUp->setAutoDefault(false);
    connectGuarded(layUp, &QPushButton::clicked, this, [this] { LayUpClick(); });
    m_laidUp = new QLabel(QStringLiteral("该车已报停"), this);
    m_laidUp->setObjectName(QStringLiteral("LaidUpLabel"));
    m_laidUp->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; font-size: 16px; }"));
    // Hidden from the start because UpdateLaidUpLabel leaves the label alone while there is no
    // current vehicle.
    m_laidUp->hide();
    navigation->addWidget(m_navigator);
    navigation->addWidget(layUp);
    navigation->addWidget(m_laidUp);
    navigation->addStretch();
    layout->addLayout(navigation);
}

// Lays kFields out on a grid of eight columns, a label and a control for each box, so a row holds
// at most four boxes. Entries of one row must stay together in the table, since a change of row
// number is what starts again at column 0.
QWidget* Tcar::createFields()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    int column = 0;
    int lastRow = 0;
    for (const FieldBox& f : kFields) {
        if (f.row != lastRow) {
            column = 0;
            lastRow = f.row;
        }
        const QString field = QString::fromUtf16(f.field);
        QWidget* control;
        // The 品牌 and 车号 entries must stay in kFields: m_brand and m_plate are set nowhere else and
        // have no default value. 车号 also comes first, so m_plate is set before an event filter is
        // installed on any control.
        if (field == QStringLiteral("品牌")) {
            m_brand = new DbComboBox(box);
            m_brand->bind(m_data.DataSource1, field);
            control = m_brand;
        } else {
            auto* edit = new DbLineEdit(box);
            edit->bind(m_data.DataSource1, field);
            control = edit;
            if (field == QStringLiteral("车号"))
                m_plate = edit;
        }
        control->setObjectName(field);
        control->installEventFilter(this);
        grid->addWidget(labelFor(QString::fromUtf16(f.label), control, box), f.row, column);
        // Rows with fewer boxes let their last box take the rest of the line.
        const bool last = (&f == std::end(kFields) - 1) || (&f + 1)->row != f.row;
        // The last box takes whatever remains of the eight columns after its own label. In row 1
        // it starts at column 6 and spans 8 - 6 - 1 = 1; in row 2, with three boxes, it starts at
        // 4 and spans 3; in row 3, with two, it starts at 2 and spans 5. The test for the end of
        // the table comes first, so the entry after the last one is never read.
        const int span = last ? 2 * 4 - column - 1 : 1;
        grid->addWidget(withDueDate(control, field, box), f.row, column + 1, 1, span);
        column += 2;
    }
    new PlatePrefixGuard(m_plate, [this] { return prefix(); });
    return box;
}

// The dates that fall due again show beside them when they next do.
QWidget* Tcar::withDueDate(QWidget* control, const QString& field, QWidget* parent)
{
    // Only these columns get a due date; 入户日期 is a date too, but is returned as a plain box. The
    // names are the field names, not the captions, hence 营审日期.
    static const QStringList dated{QStringLiteral("年审日期"), QStringLiteral("营审日期"), QStringLiteral("投保日"),
                                   QStringLiteral("二维日期")};
    if (!dated.contains(field))
        return control;
    // Box and due date share one container, so the caller still places a single widget and its
    // span holds. Adding the control to this layout moves it from the box into the container.
    auto* pair = new QWidget(parent);
    auto* layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control, 1);
    layout->addWidget(new DueDateLabel(m_data.ADODataSet1, field, pair));
    return pair;
}

QWidget* Tcar::createPicturePanel()
{
    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setToolTip(QStringLiteral("请选择"));
    panel->setFixedWidth(120);
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("车号："), panel));
    m_currentPlate = new QLabel(panel);
    m_currentPlate->setObjectName(QStringLiteral("CurrentPlate"));
    m_currentPlate->setStyleSheet(QStringLiteral("QLabel { color: red; font-size: 20px; font-weight: bold; }"));
    m_currentPlate->setWordWrap(true);
    layout->addWidget(m_currentPlate);
    // Reads the plate afresh from the dataset each time, so it does not matter which of the two
    // signals below fires, or whether both do. Without a current row the label is emptied.
    auto showPlate = [this] {
        const Dataset& vehicles = *m_data.ADODataSet1;
        m_currentPlate->setText(vehicles.currentRow() >= 0 ? vehicles.fieldValue(QStringLiteral("车号")).toString() : QString());
    };
    connect(m_data.ADODataSet1, &Dataset::currentChanged, this, showPlate);
    connect(m_data.ADODataSet1, &Dataset::rowChanged, this, showPlate);

    struct Door {
        const char* name;
        const char16_t* sign;
        const char16_t* caption;
        QColor colour;
        std::function<void()> open;
    };
    // The side windows are looked up at the click, not now, since setSideWindows can only be
    // called after construction. Until then the pointers are null and these doors do nothing. 违
    // and 安 open the same window on different pages, and 主 passes the plate as it stands in the
    // box, stored or not.
    const Door doors[] = {
        {"FeeRecordsButton", u"费", u"缴费记录", QColor(46, 125, 50), [this] { emit feeRecordsRequested(); }},
        {"TicketsButton", u"票", u"车票记录", QColor(21, 101, 192), [this] { if (m_tickets) m_tickets->showModal(); }},
        {"PhotoButton", u"照", u"车辆照片", QColor(106, 27, 154), [this] { if (m_photo) m_photo->showModal(); }},
        {"ViolationsButton", u"违", u"违章记录", QColor(198, 40, 40), [this] { if (m_safety) m_safety->showOnPage(1); }},
        {"SafetyButton", u"安", u"安全情况", QColor(239, 108, 0), [this] { if (m_safety) m_safety->showOnPage(0); }},
        {"OwnersButton", u"主", u"历任车主", QColor(69, 90, 100),
         [this] { if (m_owners) m_owners->showForPlate(m_plate->text()); }},
    };
    for (const Door& door : doors) {
        auto* button = new QToolButton(panel);
        button->setObjectName(QString::fromLatin1(door.name));
        const QString caption = QString::fromUtf16(door.caption);
        const QPixmap picture = VehiclePictures::captioned(QString::fromUtf16(door.sign), caption, door.colour);
        button->setIcon(picture);
        button->setIconSize(picture.size());
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(caption);
        button->setToolTip(caption);
        connectGuarded(button, &QToolButton::clicked, this, door.open);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    // Fills the label once by hand, as the dataset may already stand on a vehicle and send no
    // signal until the next change.
    showPlate();
    return panel;
}

QWidget* Tcar::createDrivers()
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    m_drivers = new DataGrid(box);
    m_drivers->setObjectName(QStringLiteral("DBGrid1"));
    m_drivers->setAccessibleName(QStringLiteral("驾驶员"));
    const QStringList yesNo{QStringLiteral("是"), QStringLiteral("否")};
    const QStringList sexes{QStringLiteral("男"), QStringLiteral("女")};
    m_drivers->setDataSource(m_data.Sdrivers, {
                                                  {"从业", "是否从业", 64, yesNo, false},
                                                  {"驾驶员", {}, 80, {}, false},
                                                  {"性别", {}, 48, sexes, false},
                                                  {"驾证初领日期", {}, 100, {}, false},
                                                  {"身份证号", {}, 150, {}, false},
                                                  {"准驾车型", {}, 70, {}, false},
                                                  {"档案号", {}, 90, {}, false},
                                                  {"从业资格证号", {}, 110, {}, false},
                                                  {"从业资格证类型", {}, 110, {}, false},
                                                  {"住址", {}, 200, {}, false},
                                              });
    // Room for a few drivers however small the screen.
    m_drivers->setMinimumHeight(110);
    // The grid alone has a stretch factor, so it takes the spare height and the button row keeps
    // its own.
    layout->addWidget(m_drivers, 1);
    auto* bottom = new QHBoxLayout;
    auto* navigator = new Navigator(box);
    navigator->setObjectName(QStringLiteral("DBNavigator2"));
    navigator->setDataSource(m_data.Sdrivers);
    navigator->setVisibleButtons({Navigator::First, Navigator::Last, Navigator::Insert, Navigator::Delete, Navigator::Edit,
                                  Navigator::Post, Navigator::Cancel});
    // All the hints are the same text, so it makes no difference which button takes which entry.
    navigator->setHints(QStringList(10, QStringLiteral("驾驶员记录")));
    navigator->setSubject(QStringLiteral("驾驶员"));
    auto* print = new QPushButton(QStringLiteral("打印驾驶员表(&D)"), box);
    print->setObjectName(QStringLiteral("PrintDriversButton"));
    print->setAutoDefault(false);
    connectGuarded(print, &QPushButton::clicked, this, &Tcar::printDriversRequested);
    bottom->addWidget(navigator);
    bottom->addStretch();
    bottom->addWidget(print);
    layout->addLayout(bottom);
    return box;
}

// The pointers are only stored, never deleted here, so the windows must outlive their use by the
// doors. A null one just leaves its door without effect.
void Tcar::setSideWindows(TForm1* safety, TForm5* photo, Tcp* tickets, TForm8* owners)
{
    m_safety = safety;
    m_photo = photo;
    m_tickets = tickets;
    m_owners = owners;
}

// Changes the label only when there is a current row and its 报停 value really is a bool. In any
// other case, such as a closed dataset or an invalid value, the label stays as it was.
void Tcar::UpdateLaidUpLabel()
{
    const Dataset& vehicles = *m_data.ADODataSet1;
    if (!vehicles.isOpen() || vehicles.currentRow() < 0)
        return;
    const QVariant laidUp = vehicles.fieldValue(QStringLiteral("报停"));
    if (laidUp.typeId() == QMetaType::Bool)
        m_laidUp->setVisible(laidUp.toBool());
}

// Runs on each showing, not just the first, so changes to model.txt reach the brand list the next
// time the window opens.
void Tcar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_save->setFocus();
    runGuarded([this] {
        // Loading comes before the signals are blocked, so an exception here leaves the brand box
        // untouched and its signals on. It also skips the remaining steps of this block.
        const QStringList brands = ListFile::load(ProgramFolder::file(QStringLiteral("model.txt")));
        // Clearing and refilling the box changes its current text. With signals blocked, nothing
        // connected to the box takes that for a choice of the user; the text shown before is put
        // back afterwards.
        m_brand->blockSignals(true);
        const QString shown = m_brand->currentText();
        m_brand->clear();
        m_brand->addItems(brands);
        m_brand->setCurrentText(shown);
        m_brand->blockSignals(false);
        m_search->setText(prefix());
        UpdateLaidUpLabel();
        m_navigator->press(Navigator::Cancel);
    });
}

void Tcar::afterNavigatorClick()
{
    // Puts the cursor behind the text, so that typing continues after a prefix already in the box
    // instead of in front of it.
    m_plate->setCursorPosition(int(m_plate->text().size()));
    UpdateLaidUpLabel();
}

void Tcar::CheckBox1Click()
{
    const bool byOwnNumber = m_byOwnNumber->isChecked();
    m_prompt->setText(byOwnNumber ? kOwnNumberMode : kPlateMode);
    m_search->setAccessibleName(m_prompt->text().trimmed());
    // The guard is switched before the text is replaced, so the new text is set under the rules of
    // its own mode: empty for own numbers, the prefix for plates.
    m_searchGuard->setActive(!byOwnNumber);
    m_search->setText(byOwnNumber ? QString() : prefix());
    m_search->setFocus();
    // Nothing may stay selected, or the first key typed would replace the prefix.
    m_search->deselect();
    m_search->setCursorPosition(int(m_search->text().size()));
}

void Tcar::BitBtn1Click()
{
    const QString field = m_byOwnNumber->isChecked() ? QStringLiteral("自编号") : QStringLiteral("车号");
    if (!m_data.ADODataSet1->locate(field, m_search->text()))
        Message::show(QStringLiteral("没找到此车辆！"), QStringLiteral("车辆管理"), Message::Icon::Information);
    UpdateLaidUpLabel();
}

// Flips the flag and stores it at once. An edit already open is reused rather than restarted, so
// the post covers its other changes as well. An empty flag reads as false, so the first click on
// such a vehicle lays it up.
void Tcar::LayUpClick()
{
    Dataset& vehicles = *m_data.ADODataSet1;
    if (vehicles.isEmpty())
        return;
    if (!vehicles.isEditing())
        vehicles.edit();
    const bool laidUp = !vehicles.fieldValue(QStringLiteral("报停")).toBool();
    vehicles.setFieldValue(QStringLiteral("报停"), laidUp);
    m_laidUp->setVisible(laidUp);
    vehicles.post();
}

void Tcar::SaveClick()
{
    Dataset& vehicles = *m_data.ADODataSet1;
    vehicles.checkBrowseMode();
    // Re-reading comes after storing. If the store is stopped by an exception, as refuseShortPlate
    // does, this line is not reached and what was typed stays in the boxes.
    vehicles.refreshRecord();
}

bool Tcar::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on every field box, but only the plate losing the focus matters. The check
    // is put off with a zero timer until the focus change is complete, because checkPlateLength
    // asks where the focus ended up and may open a message box.
    if (watched == m_plate && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only the user leaving the box counts, not a window or a message box taking the focus.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason
            || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason)
            QTimer::singleShot(0, this, [this] { runGuarded([this] { checkPlateLength(); }); });
    }
    // The event is passed on in every case; the filter only watches and never swallows it.
    return QDialog::eventFilter(watched, event);
}

bool Tcar::plateTooShort() const
{
    // The length counts GBK bytes, where a Chinese character takes two and an ASCII one takes one.
    // One Chinese character and six letters or digits make 2 + 6 = 8 and pass; with five they make
    // 7 and are too short. A hidden window or a dataset not being edited never counts as too
    // short.
    return isVisible() && m_data.ADODataSet1->isEditing() && Gbk::byteLength(m_plate->text()) < 8;
}

// This only warns and returns to the box; it does not look at m_plateTyped, so leaving a short
// plate that was not touched is reported too. Stopping the store is left to refuseShortPlate.
void Tcar::checkPlateLength()
{
    // Back in the box already: a store that stopped at the plate has said so.
    if (m_checkingPlate || focusWidget() == m_plate || !plateTooShort())
        return;
    // Further checks may fall due while the message is open; the flag makes them return, so that
    // one mistake does not stack up several boxes.
    m_checkingPlate = true;
    Message::show(QStringLiteral("车号错误!"), QString(), Message::Icon::Error);
    // Once the window is active again after the box, the plate takes the focus back.
    QTimer::singleShot(0, m_plate, [this] { m_plate->setFocus(Qt::OtherFocusReason); });
    m_checkingPlate = false;
}

// A plate the clerk has not touched (a new record's bare prefix, an old short plate) is stored as
// it stands.
void Tcar::refuseShortPlate()
{
    if (!m_plateTyped || !plateTooShort())
        return;
    // Raised for the same reason as in checkPlateLength: a check queued when the focus left the
    // plate could otherwise report the same error a second time.
    m_checkingPlate = true;
    Message::show(QStringLiteral("车号错误!"), QString(), Message::Icon::Error);
    m_checkingPlate = false;
    // The focus goes back before the throw, so a check that runs later finds it in the plate box
    // and stays quiet.
    m_plate->setFocus(Qt::OtherFocusReason);
    // The slot has no result to hand back, so the exception is what stops the store. The clerk has
    // already seen the message. m_plateTyped stays set, so another attempt with the same short
    // plate is refused again.
    throw SilentStop();
}

// QDialog brings accept, reject, Esc and the close button together here, so this one check covers
// them all. Returning early leaves the window open.
void Tcar::done(int result)
{
    // Closing stores a changed vehicle and its changed driver and abandons an untouched edit, as
    // every move does. A row that is refused keeps the window open on it, so nothing typed is lost.
    if (!leaveRecordsForClosing({m_data.drivers, m_data.ADODataSet1}))
        return;
    QDialog::done(result);
    // Sent after the records have been left and the dialog is hidden, so a list rebuilt on this
    // signal reads the stored data.
    emit closed();
}
