/*
 * Builds the home page: a title strip, four foldable lists of figures and tasks, the three newest
 * notices and a bar chart of monthly sales. The constructor loads nothing. The first showEvent
 * lists the stored notices and draws the chart, and the buttons refresh figures, notices and chart
 * on demand, each through RunGuarded. Figures come from HomeFigures, either at once or from a
 * background writer that first repairs paid amounts. Notices are downloaded into a file, checked
 * and written into SYS_HELP before they are listed, and the chart's value marks are text items
 * that move whenever the plot area changes.
 */
#include "uDefault.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "EFbError.h"
#include "TDisplayFormat.h"
#include "TFbConnection.h"
#include "TFbQuery.h"
#include "uDmMain.h"
#include "uLibProc.h"
#include "uMessages.h"
#include "uPaidAmounts.h"
#include "uSalesSummary.h"

namespace {

// kMoneyMask formats the Sales Values list; kChartMask, used for the bar marks, shows a negative
// month in brackets.
const QString kMoneyMask = QStringLiteral("#,###,##0.00");
const QString kChartMask = QStringLiteral("#,##0.00;(#,##0.00)");
// Notice slots in the downloaded file are numbered 1 to kNoticeSlots, and each maps to the
// SYS_HELP row of that ID. Only the kNoticesShown newest are listed, and each task list stops at
// kTasksPerList entries.
constexpr int kNoticeSlots = 8;
constexpr int kNoticesShown = 3;
constexpr int kTasksPerList = 4;

// A text-only tool button with an object name, the shape every button on the page shares.
QToolButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// A heading in the system's highlight colour.
QLabel* Heading(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::Highlight));
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

}  // namespace

// Used both as the request's transfer timeout and as the limit on the whole wait in GetInetFile.
int TfmDefault::DownloadTimeoutMs = 5000;

// A function-local static, so one opener serves every instance. It is returned by reference so it
// can be replaced, and lvASelectItem checks that it is non-empty before calling it.
std::function<void(const QUrl&)>& TfmDefault::UrlOpener() {
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) {
        QDesktopServices::openUrl(url);
    };
    return opener;
}

// Reads the Notices key of the Web section in the program's config file; an empty value falls back
// to the built-in default.
QString TfmDefault::NoticeAddress() {
    const QString configured = ReadIniValue(ProgramFolder() + TdmMain::ConfigFileName(),
                                            QStringLiteral("Web"), QStringLiteral("Notices"));
    return configured.isEmpty() ? QStringLiteral("https://tallyvo.example.com/Announcement.txt")
                                : configured;
}

// The same lookup as NoticeAddress, with the Support key; an empty value gives the built-in
// default.
QString TfmDefault::SupportEmail() {
    const QString configured = ReadIniValue(ProgramFolder() + TdmMain::ConfigFileName(),
                                            QStringLiteral("Web"), QStringLiteral("Support"));
    return configured.isEmpty() ? QStringLiteral("support@tallyvo.example.com") : configured;
}

// Construction only builds widgets. ConnectCommands runs last because it wires buttons that the
// Build steps create.
TfmDefault::TfmDefault(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fmDefault"));
    setWindowTitle(QStringLiteral("Welcome"));
    SetStandardFont(this);
    auto* layout = new QVBoxLayout(this);
    BuildTitleStrip(layout);
    BuildRefreshStrip(layout);
    auto* body = new QHBoxLayout;
    BuildTaskPanels(body);
    BuildNoticesAndChart(body);
    layout->addLayout(body, 1);
    ConnectCommands();
}

void TfmDefault::BuildTitleStrip(QBoxLayout* layout) {
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("PanelTitle"));
    strip->setAutoFillBackground(true);
    QPalette pal = strip->palette();
    pal.setColor(QPalette::Window, QColor(0x2b, 0x57, 0x9a));
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    strip->setPalette(pal);
    auto* stripLayout = new QHBoxLayout(strip);
    lbChildName = new QLabel(strip);
    lbChildName->setObjectName(QStringLiteral("lbChildName"));
    QFont f = lbChildName->font();
    f.setPointSize(14);
    f.setBold(true);
    lbChildName->setFont(f);
    stripLayout->addWidget(lbChildName);
    stripLayout->addStretch(1);
    btnHelp = Button(strip, "btnHelp", QStringLiteral("Help"));
    // The help menu starts empty and is filled by PopupHowToPopup on aboutToShow, just before it
    // opens.
    PopupHowTo = new QMenu(btnHelp);
    PopupHowTo->setObjectName(QStringLiteral("PopupHowTo"));
    btnHelp->setMenu(PopupHowTo);
    btnHelp->setPopupMode(QToolButton::InstantPopup);
    connect(PopupHowTo, &QMenu::aboutToShow, this,
            [this]() { RunGuarded([this]() { PopupHowToPopup(); }); });
    stripLayout->addWidget(btnHelp);
    // On the home page these do nothing: there is nothing to close.
    stripLayout->addWidget(Button(strip, "btnCloseAll", QStringLiteral("Close All")));
    stripLayout->addWidget(Button(strip, "btnClose", QStringLiteral("Close")));
    // Every tool button in the strip, the help button included, is drawn flat until the pointer is
    // over it.
    for (QToolButton* b : strip->findChildren<QToolButton*>()) b->setAutoRaise(true);
    layout->addWidget(strip);
}

void TfmDefault::BuildRefreshStrip(QBoxLayout* layout) {
    auto* refresh = new QHBoxLayout;
    sbRefreshToDo = Button(this, "sbRefreshToDo", QStringLiteral("Refresh Statistical Data"));
    lbDate = new QLabel(this);
    lbDate->setObjectName(QStringLiteral("lbDate"));
    QPalette datePal = lbDate->palette();
    datePal.setColor(QPalette::WindowText, datePal.color(QPalette::Highlight));
    lbDate->setPalette(datePal);
    refresh->addWidget(sbRefreshToDo);
    refresh->addWidget(lbDate, 1);
    layout->addLayout(refresh);
}

// Four panels down the left, each folded away by its heading.
void TfmDefault::BuildTaskPanels(QBoxLayout* body) {
    auto* left = new QVBoxLayout;
    // Each call adds a checkable heading and its list to the left column and returns the list.
    // Toggling the heading hides or shows the list and flips the arrow.
    auto panel = [&](const char* name, const QString& caption) {
        auto* head = Button(this, "", caption);
        head->setObjectName(QString::fromLatin1(name) + QStringLiteral("Heading"));
        head->setCheckable(true);
        head->setChecked(true);
        head->setArrowType(Qt::DownArrow);
        head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        QPalette hp = head->palette();
        hp.setColor(QPalette::ButtonText, hp.color(QPalette::Highlight));
        head->setPalette(hp);
        auto* list = new QListWidget(this);
        list->setObjectName(QString::fromLatin1(name));
        list->setAccessibleName(caption);
        list->setSelectionMode(QAbstractItemView::NoSelection);
        // Leaves room for four lines plus a small margin. Each list gets at most four entries: the
        // four figures, or kTasksPerList tasks.
        list->setFixedHeight(list->fontMetrics().lineSpacing() * 4 + 10);
        connect(head, &QToolButton::toggled, list, [head, list](bool open) {
            list->setVisible(open);
            head->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
        left->addWidget(head);
        left->addWidget(list);
        return list;
    };
    lb1 = panel("lb1", QStringLiteral("Record Counts"));
    lb2 = panel("lb2", QStringLiteral("Sales Values"));
    lb3 = panel("lb3", QStringLiteral("Today's Task"));
    lb4 = panel("lb4", QStringLiteral("Recent Task"));
    left->addStretch(1);
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(260);
    body->addWidget(leftBox);
}

void TfmDefault::BuildNoticesAndChart(QBoxLayout* body) {
    auto* centre = new QVBoxLayout;
    auto* noticeStrip = new QHBoxLayout;
    sbAnnouncements = Button(this, "sbAnnouncements", QStringLiteral("Refresh Notices"));
    noticeStrip->addWidget(sbAnnouncements);
    noticeStrip->addWidget(Heading(this, QStringLiteral("Important Notices")), 1);
    centre->addLayout(noticeStrip);
    // A single stretched column with no headers, so each row reads as one line of text. The rows
    // are added in refreshAnnounceMents.
    lvA = new QTableWidget(0, 1, this);
    lvA->setObjectName(QStringLiteral("lvA"));
    lvA->setAccessibleName(QStringLiteral("Important Notices"));
    lvA->horizontalHeader()->hide();
    lvA->verticalHeader()->hide();
    lvA->horizontalHeader()->setStretchLastSection(true);
    lvA->setShowGrid(true);
    lvA->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvA->setSelectionMode(QAbstractItemView::SingleSelection);
    lvA->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvA->viewport()->setCursor(Qt::PointingHandCursor);
    // The height is exactly kNoticesShown default rows plus the frame on both sides. With the
    // scroll bar off, this matches the FIRST kNoticesShown query that fills the table.
    lvA->setFixedHeight(lvA->verticalHeader()->defaultSectionSize() * kNoticesShown +
                        2 * lvA->frameWidth());
    lvA->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    centre->addWidget(lvA);
    auto* chartStrip = new QHBoxLayout;
    SpeedButton2 = Button(this, "SpeedButton2", QStringLiteral("Refresh Chart"));
    chartStrip->addWidget(SpeedButton2);
    chartStrip->addWidget(Heading(this, QStringLiteral("Monthly Sales Value Chart")), 1);
    centre->addLayout(chartStrip);
    DBChart1 = new QChartView(this);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setRenderHint(QPainter::Antialiasing);
    DBChart1->chart()->legend()->hide();
    // The marks follow the bars whenever the chart lays itself out.
    connect(DBChart1->chart(), &QChart::plotAreaChanged, this, [this]() { PlaceValueMarks(); });
    centre->addWidget(DBChart1, 1);
    body->addLayout(centre, 1);
}

void TfmDefault::ConnectCommands() {
    connect(sbRefreshToDo, &QToolButton::clicked, this,
            [this]() { RunGuarded([this]() { sbRefreshToDoClick(); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this]() { RunGuarded([this]() { SpeedButton2Click(); }); });
    connect(sbAnnouncements, &QToolButton::clicked, this,
            [this]() { RunGuarded([this]() { refreshAnnounceMents(true); }); });
    // A click opens a notice, and Enter the current one: once each.
    connect(lvA, &QTableWidget::cellClicked, this, [this](int row) { lvASelectItem(row); });
    // Enter goes through eventFilter, which opens the current row; clicks arrive through
    // cellClicked.
    lvA->installEventFilter(this);
}

void TfmDefault::SetWelcome(const QString& text) { lbChildName->setText(text); }

void TfmDefault::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // FShown limits the loading to the first show; later shows only call the base.
    if (FShown) return;
    FShown = true;
    // The stored notices, no download, and the chart.
    RunGuarded([this]() {
        // Passing false lists what SYS_HELP already holds, without going to the network.
        refreshAnnounceMents(false);
        SpeedButton2Click();
    });
}

// ------------------------------------------------------------ statistics

namespace {

// The home page's figures: counts of customers, products, invoices and unpaid
// invoices, then the invoices' sums. From the monthly sums where the database
// keeps them (a few thousand rows whatever the years); otherwise one pass
// over the invoices, a second a pass on years of invoices.
QVariantList HomeFigures(TFbConnection& conn) {
    TFbTransaction tra(conn);
    const QString counts =
        QStringLiteral("SELECT (SELECT COUNT(*) FROM AR_ACCT), (SELECT COUNT(*) FROM IC_ITEM), ");
    // Kept chooses between the AR_TRAN_SUM totals and a direct pass over AR_TRAN. Both give eight
    // columns in the same order: customer count, product count, invoice count, unpaid count, then
    // total, paid, owed and tax. On the AR_TRAN path, an invoice is counted as unpaid when
    // AMTTOTAL exceeds AMTPAID.
    TFbQuery q(tra, SalesSummary::Kept(tra)
                        ? counts + QStringLiteral("SUM(CNT), SUM(UNPAID), SUM(AMTTOTAL), "
                                                  "SUM(AMTPAID), SUM(AMTOWED), SUM(AMTTAX) FROM "
                                                  "AR_TRAN_SUM")
                        : counts + QStringLiteral(
                                       "COUNT(*), COUNT(IIF(AMTTOTAL>AMTPAID, 1, NULL)), "
                                       "SUM(AMTTOTAL), SUM(AMTPAID), SUM(AMTTOTAL-AMTPAID), "
                                       "SUM(AMTTAX) FROM AR_TRAN"));
    QVariantList values;
    q.Open();
    // Reads the single row's columns. With no row the list is empty, and the callers' mid and
    // value calls then yield nulls, which are shown as zeros.
    for (int i = 0; !q.Eof() && i < q.FieldCount(); ++i) values << q.Value(i);
    return values;
}

}  // namespace

void TfmDefault::sbRefreshToDoClick() {
    // The QPointer becomes null if the form is destroyed, so a result that arrives later from the
    // background run is dropped instead of touching deleted lists.
    QPointer<TfmDefault> self(this);
    auto show = [self](const QVariant& figures) {
        if (!self) return;
        const QVariantList values = figures.toList();
        // Values 0 to 3 are the four counts and 4 to 7 are the four sums, in HomeFigures' column
        // order.
        FillStatsBox(values.mid(0, 4),
                     {QStringLiteral("Customers"), QStringLiteral("Products"),
                      QStringLiteral("Invoices"), QStringLiteral("Unpaid Invoices")},
                     false, self->lb1);
        FillStatsBox(values.mid(4, 4),
                     {QStringLiteral("Value Sold"), QStringLiteral("Value Paid"),
                      QStringLiteral("Value UnPaid"), QStringLiteral("Value Tax")},
                     true, self->lb2);
    };
    if (dmMain()->ManyRows(QStringLiteral("AR_TRAN"))) {
        // Years of invoices: the figures of the monthly sums at once, when
        // the database keeps them; the paid amounts are repaired and the
        // sums folded on a connection of their own, and the figures shown
        // again when they come. When they cannot be worked out, the figures
        // of before stay. A newer refresh replaces one still on its way.
        if (SalesSummary::Kept(dmMain()->SQLConn_Main)) show(HomeFigures(dmMain()->SQLConn_Main));
        dmMain()->RunWriterInBackground(
            QStringLiteral("HomeFigures"),
            [](TFbConnection& conn) {
                PaidAmounts::Recalculate(conn);
                SalesSummary::Compact(conn);
                return QVariant(HomeFigures(conn));
            },
            show, nullptr, [self]() { return !self.isNull(); });
    } else {
        {
            // With few invoices, paid amounts are recalculated and the sums compacted on the main
            // connection under the wait cursor. The scope guard restores the cursor even if either
            // call throws, and this happens before the figures are read.
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([]() { QGuiApplication::restoreOverrideCursor(); });
            dmMain()->RecalculatePaidAmounts();
            SalesSummary::Compact(dmMain()->SQLConn_Main);
        }
        show(HomeFigures(dmMain()->SQLConn_Main));
    }
    // The task lists and the date are filled straight away in both branches, without waiting for
    // background figures.
    FillTodoList(lb3, lb4);
    const QDate today = TdmMain::Today();
    const QLocale locale = QLocale::system();
    // The long date without its weekday, which follows it.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Removes the weekday pattern and any comma or spaces after it. For example "dddd, MMMM d,
    // yyyy" becomes "MMMM d, yyyy", and the day name is then added after the date.
    format.remove(QRegularExpression(QStringLiteral("d{4}[,\\s]*")));
    lbDate->setText(QStringLiteral("Today is ") + locale.toString(today, format.trimmed()) + ' ' +
                    locale.dayName(today.dayOfWeek()) +
                    QStringLiteral(", for support please email to: ") + SupportEmail());
}

// Each caption takes the value at its own index, and a missing or null value shows as 0, or as
// zero money when money is set. For example, values 5, 10 and null under Customers, Products and
// Invoices give "Customers (5) ", "Products (10) " and "Invoices (0) ".
void TfmDefault::FillStatsBox(const QVariantList& values, const QStringList& captions, bool money,
                              QListWidget* list) {
    list->clear();
    for (int i = 0; i < captions.size(); ++i) {
        const QVariant v = values.value(i);
        QString text;
        if (money)
            text =
                TDisplayFormat::FormatMoney(kMoneyMask, v.isNull() ? TMoney(0) : v.value<TMoney>());
        else
            text = v.isNull() ? QStringLiteral("0") : v.toString();
        list->addItem(captions.value(i) + " (" + text + ") ");
    }
}

// Rows come newest due date first, each subject cut to ten characters plus "...". A task due today
// goes to the first list until it holds kTasksPerList. Any other task, or a task for today once
// that list is full, goes to the second list until it too is full, and later rows are read and
// dropped.
void TfmDefault::FillTodoList(QListWidget* today, QListWidget* recent) {
    today->clear();
    recent->clear();
    const QDate day = TdmMain::Today();
    dmMain()->ForEachRow(
        "SELECT SUBJECT,DUEDATE,SYS_USER_ID FROM SYS_USER_TODO WHERE SYS_USER_ID=" +
            QString::number(dmMain()->Curr_User_ID) + "  ORDER BY DUEDATE DESC",
        [&](const TFbQuery& q) {
            const QString text = q.AsString(QStringLiteral("SUBJECT")).left(10) + "...";
            if (today->count() < kTasksPerList && q.AsDate(QStringLiteral("DUEDATE")) == day)
                today->addItem(text);
            else if (recent->count() < kTasksPerList)
                recent->addItem(text);
        });
}

// ------------------------------------------------------------ chart

void TfmDefault::SpeedButton2Click() {
    // The twelve latest months with invoices, shown oldest first. The twelve
    // calendar months up to the newest invoice are those when each of them
    // has invoices; only otherwise are older months looked for, through
    // every invoice.
    if (SalesSummary::Kept(dmMain()->SQLConn_Main)) {
        // The same months from the monthly sums: those with invoices.
        QList<std::pair<QString, TMoney>> months;
        // The inner query takes the twelve newest periods with a positive count; the outer ORDER
        // BY puts them back oldest first for the chart.
        dmMain()->ForEachRow(
            QStringLiteral("SELECT PERIOD,AMT FROM (SELECT FIRST 12 PERIOD,SUM(AMTTOTAL) AS AMT "
                           "FROM AR_TRAN_SUM GROUP BY PERIOD HAVING SUM(CNT)>0 ORDER BY 1 DESC) "
                           "ORDER BY 1"),
            [&](const TFbQuery& q) {
                months.append({q.AsString(QStringLiteral("PERIOD")),
                               q.IsNull(QStringLiteral("AMT")) ? TMoney(0)
                                                               : q.AsMoney(QStringLiteral("AMT"))});
            });
        ShowChart(months);
        return;
    }
    // %1 receives either a WHERE clause or nothing. The inner FIRST 12 with DESC keeps the newest
    // periods, each written as year times 100 plus month, and the outer query puts them oldest
    // first.
    const QString latest = QStringLiteral(
        "SELECT PERIOD,AMT FROM (SELECT FIRST 12 EXTRACT(YEAR FROM "
        "INVOICEDATE)*100+EXTRACT(MONTH FROM INVOICEDATE) AS PERIOD,SUM(AMTTOTAL) "
        "AS AMT FROM AR_TRAN %1 GROUP BY 1 ORDER BY 1 DESC) ORDER BY 1");
    const QDate newest = dmMain()->SelectValue("SELECT MAX(INVOICEDATE) FROM AR_TRAN").toDate();
    // The window starts on the first day of the newest invoice's month, moved back eleven months.
    // A newest invoice in March gives the first of April of the year before, covering April to
    // March. With no invoices the date is invalid and the clause is empty.
    const QString recent =
        newest.isValid()
            ? "WHERE INVOICEDATE >= '" +
                  QDate(newest.year(), newest.month(), 1).addMonths(-11).toString(Qt::ISODate) + "'"
            : QString();
    QList<std::pair<QString, TMoney>> months;
    // The first pass uses the window. If it yields fewer than twelve months, some of those months
    // had no invoices, so a second pass over every invoice finds the twelve latest. An empty
    // clause stops after one pass, since it already is the unrestricted query.
    for (const QString& where : {recent, QString()}) {
        months.clear();
        dmMain()->ForEachRow(latest.arg(where), [&](const TFbQuery& q) {
            months.append(
                {q.AsString(QStringLiteral("PERIOD")),
                 q.IsNull(QStringLiteral("AMT")) ? TMoney(0) : q.AsMoney(QStringLiteral("AMT"))});
        });
        if (months.size() >= 12 || where.isEmpty()) break;
    }
    ShowChart(months);
}

// Rebuilds the whole chart. ChartPeriods and ChartValues hold each month's label and formatted
// amount, and amounts holds the value in whole units: TMoney's stored Value divided by its Scale.
void TfmDefault::ShowChart(const QList<std::pair<QString, TMoney>>& months) {
    ChartPeriods.clear();
    ChartValues.clear();
    QList<double> amounts;
    for (const auto& [period, amount] : months) {
        ChartPeriods << period;
        ChartValues << TDisplayFormat::FormatMoney(kChartMask, amount);
        amounts << double(amount.Value) / TMoney::Scale;
    }
    QChart* chart = DBChart1->chart();
    // Old series, axes and marks are removed first. Axes are deleted after removal, and marks are
    // found by the data(0) tag set below.
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes()) {
        chart->removeAxis(a);
        delete a;
    }
    for (QGraphicsItem* i : chart->childItems())
        if (i->data(0).toString() == QLatin1String("mark")) delete i;
    // One colour per bar: one stacked set per month, its value in its own slot.
    auto* series = new QStackedBarSeries;
    static const QColor colors[] = {
        QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b), QColor(0xe1, 0x57, 0x59),
        QColor(0x76, 0xb7, 0xb2), QColor(0x59, 0xa1, 0x4f), QColor(0xed, 0xc9, 0x48),
        QColor(0xb0, 0x7a, 0xa1), QColor(0xff, 0x9d, 0xa7), QColor(0x9c, 0x75, 0x5f),
        QColor(0xba, 0xb0, 0xac), QColor(0x2f, 0x4b, 0x7c), QColor(0x8c, 0xd1, 0x7d)};
    for (int i = 0; i < amounts.size(); ++i) {
        auto* set = new QBarSet(ChartPeriods[i]);
        // Set i holds amounts[i] at category i and zero everywhere else. With three months, set 1
        // holds 0, amounts[1], 0, so each bar shows only its own set's colour.
        for (int j = 0; j < amounts.size(); ++j) *set << (i == j ? amounts[i] : 0.0);
        // After twelve months the colours repeat from the start.
        QColor c = colors[i % 12];
        c.setAlphaF(0.65);  // 35 % transparent
        QLinearGradient g(0, 0, 0, 1);
        // ObjectBoundingMode makes 0 to 1 span each bar's own height, so each bar is lighter at
        // the top.
        g.setCoordinateMode(QGradient::ObjectBoundingMode);
        g.setColorAt(0, c.lighter(140));
        g.setColorAt(1, c);
        set->setBrush(g);
        set->setPen(QPen(c.darker(120)));
        series->append(set);
    }
    chart->addSeries(series);
    auto* axis = new QBarCategoryAxis;
    axis->append(ChartPeriods);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    // No value axis is shown; a hidden one leaves room above the tallest
    // bar for its mark.
    auto* values = new QValueAxis;
    double top = 0, bottom = 0;
    for (double v : amounts) {
        top = std::max(top, v);
        bottom = std::min(bottom, v);  // a month of credit notes
    }
    // Adds 12 % headroom above the highest value and below the lowest. bottom starts at 0, so it
    // goes negative only with a negative month. For amounts 100 and -20 the range is -22.4 to 112.
    // With no positive amount the top is 1, so the range is not empty.
    values->setRange(bottom * 1.12, top > 0 ? top * 1.12 : 1);
    values->setVisible(false);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // The value marks, with the chart's mask.
    for (int i = 0; i < amounts.size(); ++i) {
        // Each mark is a child of the chart, tagged in data(0), with its category index in data(1)
        // and its value in data(2). PlaceValueMarks reads these to position it.
        auto* mark = new QGraphicsSimpleTextItem(ChartValues[i], chart);
        mark->setData(0, QStringLiteral("mark"));
        mark->setData(1, i);
        mark->setData(2, amounts[i]);
    }
    // The marks are placed once now; plotAreaChanged moves them again on later layouts.
    PlaceValueMarks();
}

void TfmDefault::PlaceValueMarks() {
    QChart* chart = DBChart1->chart();
    const auto series = chart->series();
    // With no series there is nothing to map into, as before the first chart.
    if (series.isEmpty()) return;
    for (QGraphicsItem* i : chart->childItems()) {
        if (i->data(0).toString() != QLatin1String("mark")) continue;
        // Maps the point at bar i's value into chart coordinates through the first series, then
        // centres the mark horizontally on it, 2 pixels above.
        const QPointF top =
            chart->mapToPosition(QPointF(i->data(1).toInt(), i->data(2).toDouble()), series[0]);
        const QRectF r = i->boundingRect();
        i->setPos(top.x() - r.width() / 2, top.y() - r.height() - 2);
    }
}

// ------------------------------------------------------------ notices

bool TfmDefault::GetInetFile(const QString& fileURL, const QString& FileName) {
    // Blocks until the reply finishes, running a local event loop that leaves user input waiting.
    // The single-shot timer aborts the reply after DownloadTimeoutMs, which ends the loop through
    // finished.
    QNetworkAccessManager net;
    QNetworkRequest request{QUrl(fileURL)};
    // The user agent is the program's own file name.
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QFileInfo(QApplication::applicationFilePath()).fileName());
    request.setTransferTimeout(DownloadTimeoutMs);
    QNetworkReply* reply = net.get(request);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timeout.start(DownloadTimeoutMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const auto done = qScopeGuard([reply]() { reply->deleteLater(); });
    // Network errors, including the timer's abort, return false.
    if (reply->error() != QNetworkReply::NoError) return false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means no HTTP status was reported and is accepted; any HTTP status outside 2xx
    // returns false.
    if (status != 0 && (status < 200 || status >= 300)) return false;
    QFile file(FileName);
    // A file that cannot be written throws instead of returning false, so the caller's
    // failed-download message is not shown for it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFbError(QStringLiteral("Cannot write %1: %2").arg(FileName, file.errorString()));
    const QByteArray body = reply->readAll();
    if (file.write(body) != body.size() || !file.flush())
        throw EFbError(QStringLiteral("Cannot write %1: %2").arg(FileName, file.errorString()));
    return true;
}

void TfmDefault::refreshAnnounceMents(bool reloadUrl) {
    if (reloadUrl) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        bool got = false;
        {
            // The guard restores the cursor when this block ends, so the message below appears
            // with the normal cursor. It also restores the cursor when GetInetFile or StoreNotices
            // throws.
            const auto restore = qScopeGuard([]() { QApplication::restoreOverrideCursor(); });
            const QString file = ProgramFolder() + QStringLiteral("Announcement.txt");
            got = GetInetFile(NoticeAddress(), file);
            // Only a successful download is stored; a failed one leaves the SYS_HELP notices as
            // they were.
            if (got) StoreNotices(file);
        }
        if (!got) ShowInformation(QStringLiteral("Failed downloading announcements."));
    }
    // The table is rebuilt from SYS_HELP every time, whether or not a download took place.
    lvA->setRowCount(0);
    dmMain()->ForEachRow(
        "SELECT FIRST " + QString::number(kNoticesShown) + " * FROM SYS_HELP WHERE TABLENAME=" +
            TdmMain::QuotedStr(QStringLiteral("SYS")) + " ORDER BY CREATEDATE DESC",
        [this](const TFbQuery& q) {
            const int row = lvA->rowCount();
            lvA->insertRow(row);
            const QDate date = q.AsDate(QStringLiteral("CREATEDATE"));
            auto* item = new QTableWidgetItem(date.toString(QStringLiteral("yyyy-MM-dd")) + ' ' +
                                              q.AsString(QStringLiteral("CAPTION")));
            // The roles from UserRole onward hold the ID, caption, URL and date; lvASelectItem
            // reads the URL at UserRole + 2.
            item->setData(Qt::UserRole, q.AsInteger(QStringLiteral("ID")));
            item->setData(Qt::UserRole + 1, q.AsString(QStringLiteral("CAPTION")));
            item->setData(Qt::UserRole + 2, q.AsString(QStringLiteral("URL")));
            item->setData(Qt::UserRole + 3, date);
            lvA->setItem(row, 0, item);
        });
}

void TfmDefault::StoreNotices(const QString& file) {
    struct TSlot {
        int Id;
        QString Title, Url;
        QDate Date;
    };
    std::vector<TSlot> notices;
    // Every slot is checked before any is written: a bad line changes nothing.
    for (int n = 1; n <= kNoticeSlots; ++n) {
        // Slot n reads the keys Titlen, Urln and Daten from the sections Title, Url and Date. A
        // slot missing any of the three is skipped, and its row keeps its old contents.
        const QString title =
            ReadIniValue(file, QStringLiteral("Title"), "Title" + QString::number(n));
        const QString url = ReadIniValue(file, QStringLiteral("Url"), "Url" + QString::number(n));
        const QString date =
            ReadIniValue(file, QStringLiteral("Date"), "Date" + QString::number(n));
        if (title.isEmpty() || url.isEmpty() || date.isEmpty()) continue;
        static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
        const QDate d(date.left(4).toInt(), date.mid(4, 2).toInt(), date.mid(6, 2).toInt());
        // The date must be both eight digits and a real calendar date: a month of 13 passes the
        // pattern but fails isValid. The exception is thrown before any UPDATE runs.
        if (!eight.match(date).hasMatch() || !d.isValid()) {
            throw EFbError(
                QStringLiteral("The downloaded notices were not stored: Date%1=%2 is not "
                               "a date written as eight digits (yyyymmdd).")
                    .arg(n)
                    .arg(date));
        }
        // The slot number is kept as the ID of the row to update.
        notices.push_back({n, title, url, d});
    }
    // All collected slots are written in one transaction.
    WriteInTransaction(dmMain()->SQLConn_Main, [&](TFbTransaction& tra) {
        TFbQuery q(tra,
                   QStringLiteral(
                       "UPDATE SYS_HELP SET CAPTION=:CAP, URL=:URL, CREATEDATE=:CD WHERE ID=:ID"));
        for (const TSlot& s : notices) {
            q.SetParam(QStringLiteral("CAP"), s.Title);
            q.SetParam(QStringLiteral("URL"), s.Url);
            q.SetParam(QStringLiteral("CD"), s.Date);
            q.SetParam(QStringLiteral("ID"), s.Id);
            q.Execute();
        }
    });
}

// Return and Enter on the notices table are consumed, so the table's own key handling does not act
// on them as well. Other keys and objects go to the base.
bool TfmDefault::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lvA && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lvASelectItem(lvA->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// row is either the clicked row or the current one. A row with no item, such as -1 when nothing is
// current, does nothing, and so does an empty URL.
void TfmDefault::lvASelectItem(int row) {
    const QTableWidgetItem* item = lvA->item(row, 0);
    if (!item) return;
    const QString url = item->data(Qt::UserRole + 2).toString();
    if (!url.isEmpty() && UrlOpener()) UrlOpener()(QUrl(url));
}

// ------------------------------------------------------------ help

void TfmDefault::PopupHowToPopup() {
    // The menu is filled only while it is empty, so later openings reuse the actions. If the query
    // returns no rows, it runs again on each opening.
    if (!PopupHowTo->isEmpty()) return;
    dmMain()->ForEachRow("SELECT * FROM SYS_HELP WHERE TABLENAME=" +
                             TdmMain::QuotedStr(QStringLiteral("SYS_DEFAULT")) +
                             " ORDER BY SORTORDER",
                         [this](const TFbQuery& q) {
                             const int id = q.AsInteger(QStringLiteral("ID"));
                             // No accelerators: an "&" in a caption is shown as it is.
                             QString caption = q.AsString(QStringLiteral("CAPTION"));
                             caption.replace('&', QStringLiteral("&&"));
                             QAction* a = PopupHowTo->addAction(caption);
                             a->setData(id);
                             // id is captured by value, so each action reports its own row;
                             // nothing happens if OnHelpItem is unset.
                             connect(a, &QAction::triggered, this, [this, id]() {
                                 if (OnHelpItem) OnHelpItem(id);
                             });
                         });
}
