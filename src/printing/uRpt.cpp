/*
 * Provides the base report window that every fixed report derives from: a dialog with a date
 * range, an options form, Preview and Close buttons, and a report definition (QuickRep1) over the
 * Work_CDS data set. A subclass constructor adds options with AddOption and adds columns, groups
 * and totals with the Add helpers, which place a heading in the page header and a field or total
 * in the matching band. On Preview, the subclass opens its statement with OpenWork and calls the
 * base BitBtn1Click. That call fills the selection line, prepares and shows the preview modally,
 * then closes every data set and returns freed memory.
 */
#include "uRpt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "TClientDataSet.h"
#include "TDisplayFormat.h"
#include "TReportDocument.h"
#include "TReportPreview.h"
#include "uDmMain.h"
#include "uLibProc.h"
#include "uMessages.h"

namespace {

// The page: A4 with 10 mm margins, in pixels at 96 per inch.
constexpr int kMargin = 38;
// The header band is 64 pixels high. The column-heading strip starts at 44 and is 64-44-2=18
// pixels high.
constexpr int kHeaderHeight = 64;
constexpr int kStripTop = 44;
constexpr int kLineHeight = 16;
// Rows a report reads at a time: a few pages' worth.
constexpr int kPacketRows = 500;

}  // namespace

const QColor TfmRpt::MoneyGreen(192, 220, 192);
const QColor TfmRpt::InactiveBorder(212, 208, 200);
// The display mask of every money column and total.
const QString TfmRpt::MoneyMask = QStringLiteral("#,###,##0.00");

TfmRpt::TfmRpt(const QString& caption, const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    SetStandardFont(this);
    // The order matters: the layout uses the widgets made before it, and BuildReport binds
    // QuickRep1 to Work_CDS, so BuildWorkData must come first.
    BuildDateRange();
    BuildButtons();
    BuildLayout();
    ConnectControls();
    BuildWorkData();
    BuildReport(title);
}

void TfmRpt::BuildDateRange() {
    cb1 = new QComboBox(this);
    cb1->setObjectName(QStringLiteral("cb1"));
    cb1->addItems({QStringLiteral("Select Date Range"), QStringLiteral("Today"),
                   QStringLiteral("This Month"), QStringLiteral("This Quarter"),
                   QStringLiteral("This Year"), QStringLiteral("Last Month"),
                   QStringLiteral("Last Year")});
    cb1->setAccessibleName(QStringLiteral("Select Date Range"));
    // Dates are typed here as in the edit forms' date boxes (short date
    // format with four-digit years, a date that does not exist refused).
    auto date = [this](const char* name) {
        auto* d = new TDbDate(this);
        d->setObjectName(QString::fromLatin1(name));
        // Both dates start at today, so a report run at once covers one day.
        d->setDate(TdmMain::Today());
        return d;
    };
    dtFrom = date("dtFrom");
    dtTo = date("dtTo");
    lbFrom = new QLabel(QStringLiteral("From Date"), this);
    lbFrom->setBuddy(dtFrom);
    lbTo = new QLabel(QStringLiteral("To Date"), this);
    lbTo->setBuddy(dtTo);
}

void TfmRpt::BuildButtons() {
    BitBtn1 = new QPushButton(QStringLiteral("Preview"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Close"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter in the dialog runs Preview.
    BitBtn1->setDefault(true);
}

void TfmRpt::BuildLayout() {
    FOptions = new QFormLayout;
    // AddOption appends rows under the date rows.
    FOptions->addRow(cb1);
    FOptions->addRow(lbFrom, dtFrom);
    FOptions->addRow(lbTo, dtTo);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    auto* main = new QHBoxLayout(this);
    main->addLayout(FOptions, 1);
    main->addLayout(buttons);
    setMinimumWidth(400);
}

void TfmRpt::ConnectControls() {
    connect(cb1, &QComboBox::currentIndexChanged, this, [this](int i) { cb1Change(i); });
    connect(BitBtn1, &QPushButton::clicked, this, [this]() {
        // A typed date that does not exist runs no report.
        if (!dtFrom->CheckTyped() || !dtTo->CheckTyped()) return;
        // BitBtn1Click is virtual, so each report's own version runs here.
        RunGuarded([this]() { BitBtn1Click(); });
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this]() { BitBtn2Click(); });
}

void TfmRpt::BuildWorkData() {
    Work_CDS = new TClientDataSet(this);
    Work_CDS->setObjectName(QStringLiteral("Work_CDS"));
    // The main connection; the ageing report gives its receipt set the same one.
    Work_CDS->SetConnection(&dmMain()->SQLConn_Main);
}

void TfmRpt::BuildReport(const QString& title) {
    QuickRep1.Title = title;
    QuickRep1.Paper = QPageSize::A4;
    QuickRep1.MarginLeft = QuickRep1.MarginTop = QuickRep1.MarginRight = QuickRep1.MarginBottom =
        kMargin;
    QuickRep1.BaseFont = QFont(QStringLiteral("Arial"), 8);
    QuickRep1.DataSet = Work_CDS;
    // ContentWidth reads the paper and margins, so they are set first. A page 794 pixels wide
    // leaves 718.
    const int width = ContentWidth();
    BuildPageHeader(width);
    BuildDetailAndSummary();
    BuildPageFooter(width);
}

void TfmRpt::BuildPageHeader(int width) {
    PageHeader = QuickRep1.AddBand(TReportBand::TKind::PageHeader);
    PageHeader->Height = kHeaderHeight;
    QRLabelTitle = PageHeader->Add<TReportText>();
    QRLabelTitle->Kind = TReportText::TKind::System;
    QRLabelTitle->SystemData = TReportText::TSystemData::Title;
    QRLabelTitle->Font = QFont(font().family(), 10);
    QRLabelTitle->AlignCenter = true;
    QRLabelTitle->Geometry = QRect(0, 0, width, 20);
    QRSysDataDate = PageHeader->Add<TReportText>();
    QRSysDataDate->Kind = TReportText::TKind::System;
    QRSysDataDate->SystemData = TReportText::TSystemData::DateTime;
    QRSysDataDate->Text = QStringLiteral("Print Date: ");
    // The print date takes the left half and the selection the right. width - width/2 covers odd
    // widths: 719 gives 359 and 360.
    QRSysDataDate->Geometry = QRect(0, 24, width / 2, kLineHeight);
    QRLabelSelection = PageHeader->Add<TReportText>();
    QRLabelSelection->AlignRight = true;
    QRLabelSelection->Geometry = QRect(width / 2, 24, width - width / 2, kLineHeight);
    auto* strip = PageHeader->Add<TReportShape>();
    strip->Color = MoneyGreen;
    strip->Geometry = QRect(0, kStripTop, width, kHeaderHeight - kStripTop - 2);
}

void TfmRpt::BuildDetailAndSummary() {
    Detail = QuickRep1.AddBand(TReportBand::TKind::Detail);
    Detail->Height = kLineHeight;

    Summary = QuickRep1.AddBand(TReportBand::TKind::Summary);
    Summary->Height = kLineHeight + 6;
    Summary->Background = InactiveBorder;
    // Kept so that reports can retitle the summary line.
    SummaryCaption = AddLabel(Summary, QStringLiteral("Total"), 2, 150, true);
}

void TfmRpt::BuildPageFooter(int width) {
    PageFooter = QuickRep1.AddBand(TReportBand::TKind::PageFooter);
    PageFooter->Height = 20;
    auto* page = PageFooter->Add<TReportText>();
    page->Kind = TReportText::TKind::System;
    page->SystemData = TReportText::TSystemData::PageNumber;
    page->Text = QString::fromUtf8("Page\xEF\xBC\x9A");  // with a full-width colon
    page->AlignCenter = true;
    page->Geometry = QRect(0, 4, width, kLineHeight);
}

TfmRpt::~TfmRpt() = default;

int TfmRpt::ContentWidth() const {
    // Page width less both margins; column positions in the reports are measured from here.
    return QuickRep1.PageSize().width() - QuickRep1.MarginLeft - QuickRep1.MarginRight;
}

void TfmRpt::AddOption(const QString& caption, QWidget* control) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(control);
    FOptions->addRow(label, control);
}

TReportText* TfmRpt::AddLabel(TReportBand* band, const QString& text, int left, int width,
                              bool bold) {
    auto* t = band->Add<TReportText>();
    t->Text = text;
    // Page-header labels sit in the heading strip at 46; labels on other bands sit 3 pixels down.
    t->Geometry = QRect(left, band == PageHeader ? kStripTop + 2 : 3, width, kLineHeight);
    if (bold) {
        t->Font = QuickRep1.BaseFont;
        t->Font.setBold(true);
    }
    return t;
}

TReportText* TfmRpt::AddField(TReportBand* band, const QString& field, int left, int width,
                              bool alignRight, const QString& mask) {
    auto* t = band->Add<TReportText>();
    t->Kind = TReportText::TKind::Field;
    // A band with its own data set, such as the receipt band, reads from it; every other band
    // reads from Work_CDS. The band's DataSet must be set before its fields are added.
    t->DataSet = band->DataSet ? band->DataSet : Work_CDS;
    t->FieldName = field;
    t->AlignRight = alignRight;
    t->Mask = mask;
    t->Geometry = QRect(left, 1, width, kLineHeight - 2);
    return t;
}

TReportText* TfmRpt::AddColumn(const QString& caption, const QString& field, int left, int width,
                               bool alignRight, const QString& mask, bool wrap,
                               TReportText** heading) {
    // The heading and the field share left edge and width, so headings line up with their columns.
    TReportText* title = AddLabel(PageHeader, caption, left, width);
    title->AlignRight = alignRight;
    if (heading) *heading = title;
    TReportText* value = AddField(Detail, field, left, width, alignRight, mask);
    value->WordWrap = wrap;
    // A wrapping field keeps its width and grows down; other fields size to their text.
    value->AutoSize = !wrap;
    return value;
}

TReportText* TfmRpt::AddTotal(TReportBand* band, const QString& field, int left, int width,
                              bool bold, const QString& mask) {
    auto* t = band->Add<TReportText>();
    t->Kind = TReportText::TKind::Total;
    // Totals always sum Work_CDS rows, even on a band that has its own data set.
    t->DataSet = Work_CDS;
    t->FieldName = field;
    t->AlignRight = true;
    t->Mask = mask;
    t->Geometry = QRect(left, 3, width, kLineHeight);
    if (bold) {
        t->Font = QuickRep1.BaseFont;
        t->Font.setBold(true);
    }
    return t;
}

void TfmRpt::AddGroup(TReportBand*& header, TReportText*& shows, TReportBand*& footer) {
    header = QuickRep1.AddBand(TReportBand::TKind::GroupHeader);
    header->Height = kLineHeight + 4;
    header->Background = InactiveBorder;
    // The shown field is left empty for the caller to set, and it spans the width, less 2 pixels
    // on each side.
    shows = AddField(header, QString(), 2, ContentWidth() - 4, false);
    shows->Font = QuickRep1.BaseFont;
    shows->Font.setBold(true);
    shows->Geometry.moveTop(3);
    footer = QuickRep1.AddBand(TReportBand::TKind::GroupFooter);
    footer->Height = kLineHeight + 6;
    // Links the header to its footer so that the footer closes each group.
    header->Footer = footer;
}

QVariantMap TfmRpt::DateParams(int pairs) const {
    QVariantMap p;
    for (int i = 0; i < pairs; ++i) {
        // With pairs=2 this gives D1=from, D2=to, D3=from and D4=to.
        p[QStringLiteral("D%1").arg(2 * i + 1)] = dtFrom->date();
        p[QStringLiteral("D%1").arg(2 * i + 2)] = dtTo->date();
    }
    return p;
}

void TfmRpt::OpenWork(const QString& sql, const QVariantMap& params) {
    // Closed first, so the new statement and parameters take effect on Open.
    Work_CDS->Close();
    Work_CDS->CommandText = sql;
    Work_CDS->Params = params;
    // A packet at a time: the report reads on only as far as the pages it
    // lays out, so the first page does not wait for the last row.
    Work_CDS->PacketRecords = kPacketRows;
    Work_CDS->Open();
}

void TfmRpt::cb1Change(int index) {
    // A negative index resets to item 0. That change comes back here with 0, which falls to
    // default and leaves the dates as they are.
    if (index < 0) {
        cb1->setCurrentIndex(0);
        return;
    }
    const QDate t = TdmMain::Today();
    const QDate month(t.year(), t.month(), 1);
    // First month of the quarter: month 8 gives (7)/3*3+1=7, and month 3 gives 1.
    const int quarterStart = (t.month() - 1) / 3 * 3 + 1;
    QDate from, to;
    switch (index) {
        case 1:
            from = to = t;
            break;
        case 2:
            from = month;
            // The day before the first of next month is the month's last day, whatever its length.
            to = month.addMonths(1).addDays(-1);
            break;
        case 3:
            from = QDate(t.year(), quarterStart, 1);
            to = from.addMonths(3).addDays(-1);
            break;
        case 4:
            from = QDate(t.year(), 1, 1);
            to = QDate(t.year(), 12, 31);
            break;
        case 5:
            // From the first of last month to the day before this month's first.
            from = month.addMonths(-1);
            to = month.addDays(-1);
            break;
        case 6:
            from = QDate(t.year() - 1, 1, 1);
            to = QDate(t.year() - 1, 12, 31);
            break;
        default:
            return;  // the dates stay as they are
    }
    dtFrom->setDate(from);
    dtTo->setDate(to);
}

void TfmRpt::BitBtn1Click() {
    // The selection line is built on every run; reports without dates hide it through
    // ShowSelection.
    QRLabelSelection->Enabled = ShowSelection;
    QRLabelSelection->Text = QStringLiteral("Data From %1 To %2")
                                 .arg(TDisplayFormat::FormatDate(dtFrom->date()),
                                      TDisplayFormat::FormatDate(dtTo->date()));
    {
        // The document and preview are destroyed at the end of this block, before the data is
        // released.
        std::unique_ptr<TReportDocument> doc = QuickRep1.Prepare();
        TReportPreview preview(*doc, QuickRep1.Title, this);
        preview.Exec();
    }
    // The rows and pages of a long report are let go with the preview, and
    // the memory they took goes back to the system.
    ReleaseReportData();
}

void TfmRpt::ReleaseReportData() {
    // This closes the main set and each band's own set, such as the ageing report's receipts.
    if (QuickRep1.DataSet) QuickRep1.DataSet->Close();
    for (const auto& b : QuickRep1.Bands())
        if (b->DataSet) b->DataSet->Close();
#ifdef __GLIBC__
    // malloc_trim is called only where glibc provides it.
    malloc_trim(0);
#endif
}

// Rejecting finishes the dialog, which also ends the ageing report's wait for its repair.
void TfmRpt::BitBtn2Click() { reject(); }
