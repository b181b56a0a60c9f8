/*
 * Builds five fixed reports on the shared report window: sales ranking, sales detail, invoice
 * ageing, bank transactions and product transactions. Each constructor adds its options and lays
 * out columns, groups and totals through the base helpers. Each BitBtn1Click builds a statement
 * from the chosen option, opens it into Work_CDS with OpenWork, points the group bands at the
 * chosen fields and then calls the base BitBtn1Click, which previews. The ranking report reads the
 * monthly sum tables when SalesSummary::Kept says the connection has them. The ageing report
 * starts a background repair of paid amounts when it is built, and Preview waits for it; with
 * receipts it reads them all at once and indexes them by invoice key for the receipt band.
 */
#include "uReports.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>

#include "TClientDataSet.h"
#include "TFbConnection.h"
#include "uDmMain.h"
#include "uMessages.h"
#include "uSalesSummary.h"

namespace {

// The three references of an invoice joined with single spaces; a missing
// one counts as empty rather than blanking the whole text.
const QString kRefs =
    QStringLiteral("COALESCE(T.REF1,'')||' '||COALESCE(T.REF2,'')||' '||COALESCE(T.REF3,'')");

// The box is owned by parent. Adding items to an empty box selects the first one, so a new choice
// starts on item 0.
QComboBox* Choice(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// A negative selection counts as the first item.
int Chosen(QComboBox* c) { return std::max(0, c->currentIndex()); }

}  // namespace

// ------------------------------------------------------------ ranking

TfmSalesRpt::TfmSalesRpt(QWidget* parent)
    : TfmRpt(QStringLiteral(" Sales Ranking Report"), QStringLiteral("Sales Ranking Report"),
             parent) {
    setObjectName(QStringLiteral("fmSalesRpt"));
    // Item 0 of the date choice leaves the typed dates as they are in cb1Change, so only its
    // caption changes here.
    cb1->setItemText(0, QStringLiteral("Self-defined Date Range"));
    cb2 = Choice(
        this, "cb2",
        {QStringLiteral("Product"), QStringLiteral("Customer"), QStringLiteral("System User")});
    AddOption(QStringLiteral("Sales By"), cb2);
    // Columns are placed from the right edge: Description runs from 60 to w-170, and Amount fills
    // the last 160 pixels.
    const int w = ContentWidth();
    TReportText* rank = AddColumn(QStringLiteral("Rank"), QString(), 0, 50, false);
    // No field is behind this text; OnPrint below sets it.
    rank->Kind = TReportText::TKind::Label;
    // Numbered in printing order, which is the rows' order: the number
    // follows the row, so a line laid out again on a new page keeps it, and
    // every rendering counts from 1.
    rank->OnPrint = [this](TReportText&, QString& value) {
        // RecNo() is taken as counting from 0, so the third row of Work_CDS prints 3.
        FRank = Work_CDS->RecNo() + 1;
        value = QString::number(FRank);
    };
    // The heading is kept in QRLabelDesc so that BitBtn1Click can retitle it with the "Sales By"
    // choice.
    AddColumn(QStringLiteral("Description"), QStringLiteral("NM"), 60, w - 230, false, QString(),
              true, &QRLabelDesc);
    AddColumn(QStringLiteral("Amount"), QStringLiteral("TOTAL"), w - 160, 160, true, MoneyMask);
    AddTotal(Summary, QStringLiteral("TOTAL"), w - 160, 160, true);
}

namespace {

// The sales of a range of days grouped by product description, customer or
// user, largest first (equal ones by name). Where the database keeps the
// monthly sums, whole months come from them and only the days before and
// after them from the rows, through the date index; the figures are those of
// the rows alone.
QString RankingSql(int by, bool summed) {
    // Without kept sums, one statement reads every row of the range. The index by must be 0 to 2,
    // matching cb2's three items, and Chosen never gives a negative one.
    if (!summed) {
        struct TBy {
            const char *List, *Table, *Join, *Group;
        };
        // The rows follow cb2's order: product, customer, user. Product sums the line amounts,
        // while customer and user sum the invoice's goods amount. ORDER BY 2 DESC,1 puts the
        // largest total first and breaks ties by name.
        static const TBy rows[] = {
            {"A.ITEMDESC AS NM,SUM(A.AMOUNT)    AS TOTAL", "AR_TRANITEM A ", "A.AR_TRAN_ID=O.ID",
             "A.ITEMDESC"},
            {"A.NAME     AS NM,SUM(O.AMTGOODS)  AS TOTAL", "AR_ACCT A", "O.AR_ACCT_ID=A.ID",
             "A.NAME"},
            {"A.NAME     AS NM,SUM(O.AMTGOODS)  AS TOTAL", "SYS_USER A", "O.SYS_USER_ID=A.ID",
             "A.NAME"}};
        const TBy& b = rows[by];
        return QStringLiteral("SELECT %1 FROM AR_TRAN O LEFT JOIN %2 ON %3 WHERE O.INVOICEDATE "
                              "BETWEEN :D1 AND :D2 GROUP BY %4 ORDER BY 2 DESC,1")
            .arg(QString::fromLatin1(b.List), QString::fromLatin1(b.Table),
                 QString::fromLatin1(b.Join), QString::fromLatin1(b.Group));
    }
    // These are the day ranges before and after the whole months, read from the invoices through
    // the date index.
    const QString edges = QStringLiteral(
        "(O.INVOICEDATE BETWEEN :H1 AND :H2 OR O.INVOICEDATE BETWEEN :T1 AND :T2)");
    // The IIF gives NULL where the kept NAMOUNT sum is not positive, as SUM over no amounts would.
    // HAVING drops descriptions whose CNT sum is zero, so the periods add only descriptions that
    // have rows. The outer query then sums both parts per description.
    if (by == 0)
        // An invoice without lines is a row of no description, as the join
        // of the rows makes it.
        return "SELECT U.K AS NM,SUM(U.T) AS TOTAL FROM ("
               "SELECT ITEMDESC AS K,IIF(SUM(NAMOUNT)>0,SUM(AMOUNT),NULL) AS T FROM "
               "AR_TRANITEM_SUM WHERE PERIOD BETWEEN :P1 AND :P2 GROUP BY ITEMDESC HAVING "
               "SUM(CNT)>0 "
               "UNION ALL SELECT A.ITEMDESC,A.AMOUNT FROM AR_TRAN O LEFT JOIN AR_TRANITEM A ON "
               "A.AR_TRAN_ID=O.ID WHERE " +
               edges + ") U GROUP BY U.K ORDER BY 2 DESC,1";
    // The key is grouped inside and the name outside, so two keys with one name, or keys without a
    // name row (NULL), end as one line, as GROUP BY A.NAME does in the plain statement.
    const QString key = by == 1 ? QStringLiteral("AR_ACCT_ID") : QStringLiteral("SYS_USER_ID");
    const QString names = by == 1 ? QStringLiteral("AR_ACCT") : QStringLiteral("SYS_USER");
    return "SELECT A.NAME AS NM,SUM(U.T) AS TOTAL FROM (SELECT " + key +
           " AS K,IIF(SUM(NGOODS)>0,SUM(AMTGOODS),NULL) AS T FROM AR_TRAN_SUM WHERE PERIOD "
           "BETWEEN :P1 AND :P2 GROUP BY " +
           key + " HAVING SUM(CNT)>0 UNION ALL SELECT O." + key +
           ",O.AMTGOODS FROM AR_TRAN O WHERE " + edges + ") U LEFT JOIN " + names +
           " A ON U.K=A.ID GROUP BY A.NAME ORDER BY 2 DESC,1";
}

}  // namespace

void TfmSalesRpt::BitBtn1Click() {
    // Fixed here, and not only in Chosen, so that currentText below is a real item.
    if (cb2->currentIndex() < 0) cb2->setCurrentIndex(0);
    // Checked on each click, so the statement follows what the database holds at that moment.
    const bool summed = SalesSummary::Kept(*Work_CDS->Connection());
    // The summed statement uses none of D1/D2, so its map replaces these dates entirely.
    QVariantMap params = DateParams();
    if (summed) {
        const SalesSummary::TSpan span =
            SalesSummary::Split(dtFrom->date(), dtTo->date());
        params = {{QStringLiteral("P1"), span.FirstPeriod},
                  {QStringLiteral("P2"), span.LastPeriod},
                  {QStringLiteral("H1"), span.HeadFrom},
                  {QStringLiteral("H2"), span.HeadTo},
                  {QStringLiteral("T1"), span.TailFrom},
                  {QStringLiteral("T2"), span.TailTo}};
    }
    OpenWork(RankingSql(Chosen(cb2), summed), params);
    // The Description heading names what is ranked, for example "Customer".
    QRLabelDesc->Text = cb2->currentText();
    // The counter restarts for each preview.
    FRank = 0;
    TfmRpt::BitBtn1Click();
}

// ------------------------------------------------------------ detail

TfmSalesDetailRpt::TfmSalesDetailRpt(QWidget* parent)
    : TfmRpt(QStringLiteral("Sales Detail Report"), QStringLiteral("Sales Detail Report"), parent) {
    setObjectName(QStringLiteral("fmSalesDetailRpt"));
    cb2 =
        Choice(this, "cb2",
               {QStringLiteral("None"), QStringLiteral("Customer"), QStringLiteral("System User")});
    AddOption(QStringLiteral("Sales By"), cb2);
    // The group field and shown field are left empty here; BitBtn1Click sets them for each choice.
    AddGroup(GroupHeader, GroupName, GroupFooter);
    // The field is a placeholder; BitBtn1Click replaces it with the table's First entry.
    FirstColumn =
        AddColumn(QStringLiteral("Invoice Date"), QStringLiteral("NICKNAME"), 0, 80, false);
    AddColumn(QStringLiteral("Invoice No"), QStringLiteral("INVOICENO"), 84, 90, false);
    AddColumn(QStringLiteral("Refs"), QStringLiteral("REF"), 178, 200, false, QString(), true);
    AddColumn(QStringLiteral("Amount"), QStringLiteral("AMTGOODS"), 382, 80, true, MoneyMask);
    AddColumn(QStringLiteral("Tax"), QStringLiteral("AMTTAX"), 466, 60, true, MoneyMask);
    AddColumn(QStringLiteral("Total"), QStringLiteral("AMTTOTAL"), 530, 90, true, MoneyMask);
    AddColumn(QStringLiteral("Paid"), QStringLiteral("AMTPAID"), 624, 94, true, MoneyMask);
    // Group totals are plain, and the report totals below are bold on the green summary.
    AddTotal(GroupFooter, QStringLiteral("AMTTOTAL"), 530, 90, false);
    AddTotal(GroupFooter, QStringLiteral("AMTPAID"), 624, 94, false);
    SummaryCaption->Text = QStringLiteral("Report Total");
    Summary->Background = MoneyGreen;
    AddTotal(Summary, QStringLiteral("AMTTOTAL"), 530, 90, true);
    AddTotal(Summary, QStringLiteral("AMTPAID"), 624, 94, true);
}

void TfmSalesDetailRpt::BitBtn1Click() {
    struct TBy {
        const char *List, *From, *Order, *Group, *Shows, *First;
    };
    // With "None", invoices group by date: the header shows the date, so the first column shows
    // the customer's nickname. By customer or user, they group by key with the name in the header
    // and the date in the column. Each order starts with the group's own field, so a group's rows
    // are contiguous.
    static const TBy by[] = {
        {",A.NICKNAME,T.AR_ACCT_ID", "T LEFT JOIN AR_ACCT A ON T.AR_ACCT_ID=A.ID",
         "T.INVOICEDATE,T.INVOICENO", "INVOICEDATE", "INVOICEDATE", "NICKNAME"},
        {",A.NAME,T.AR_ACCT_ID", "T LEFT JOIN AR_ACCT A ON T.AR_ACCT_ID=A.ID",
         "A.NAME,T.INVOICEDATE,T.INVOICENO", "AR_ACCT_ID", "NAME", "INVOICEDATE"},
        {",A.NAME,T.SYS_USER_ID", "T LEFT JOIN SYS_USER A ON T.SYS_USER_ID=A.ID",
         "A.NAME,T.INVOICEDATE,T.INVOICENO", "SYS_USER_ID", "NAME", "INVOICEDATE"}};
    if (cb2->currentIndex() < 0) cb2->setCurrentIndex(0);
    const TBy& b = by[Chosen(cb2)];
    // Each List starts with a comma, so it extends this select list directly.
    const QString base =
        "T.INVOICEDATE,T.INVOICENO," + kRefs + " AS REF,T.AMTGOODS,T.AMTTAX,T.AMTTOTAL,T.AMTPAID";
    // Every From starts with "T", which makes it the alias of AR_TRAN.
    OpenWork(QStringLiteral("SELECT %1 FROM AR_TRAN %2 WHERE T.INVOICEDATE BETWEEN :D1 AND :D2 "
                            "ORDER BY %3")
                 .arg(base + QString::fromLatin1(b.List), QString::fromLatin1(b.From),
                      QString::fromLatin1(b.Order)),
             DateParams());
    // The bands are set after the statement opens and before the base previews it.
    GroupHeader->GroupField = QString::fromLatin1(b.Group);
    GroupName->FieldName = QString::fromLatin1(b.Shows);
    FirstColumn->FieldName = QString::fromLatin1(b.First);
    TfmRpt::BitBtn1Click();
}

// ------------------------------------------------------------ ageing

TfmSalesAgingRpt::TfmSalesAgingRpt(QWidget* parent)
    : TfmRpt(QStringLiteral("Invoice Aging Report"), QStringLiteral("Invoice Aging Report"),
             parent) {
    setObjectName(QStringLiteral("fmSalesAgingRpt"));
    // No dates: every unpaid invoice, aged today.
    for (QWidget* w : std::initializer_list<QWidget*>{cb1, lbFrom, dtFrom, lbTo, dtTo}) w->hide();
    // Hides the "Data From … To …" line in the page header.
    ShowSelection = false;
    cb2 =
        Choice(this, "cb2",
               {QStringLiteral("None"), QStringLiteral("Customer"), QStringLiteral("System User")});
    AddOption(QStringLiteral("Group By"), cb2);
    cbWithReceipt = new QCheckBox(QStringLiteral("Include Receipt Details"), this);
    cbWithReceipt->setObjectName(QStringLiteral("cbWithReceipt"));
    AddOption(QString(), cbWithReceipt);

    // Uses the same connection as the invoices.
    Receipt_CDS = new TClientDataSet(this);
    Receipt_CDS->setObjectName(QStringLiteral("Receipt_CDS"));
    Receipt_CDS->SetConnection(Work_CDS->Connection());

    AddGroup(GroupHeader, GroupName, GroupFooter);
    // Kept so that BitBtn1Click can give the header its height back after the "None" choice sets
    // it to 0.
    FGroupHeaderHeight = GroupHeader->Height;
    AddColumn(QStringLiteral("Invoice Date"), QStringLiteral("INVOICEDATE"), 0, 70, false);
    AddColumn(QStringLiteral("Invoice No"), QStringLiteral("INVOICENO"), 72, 80, false);
    AddColumn(QStringLiteral("Refs"), QStringLiteral("REF"), 154, 150, false, QString(), true);
    AddColumn(QStringLiteral("Invoice Amount"), QStringLiteral("AMTTOTAL"), 306, 86, true,
              MoneyMask);
    // These are parallel arrays: entry i gives the field, heading, left edge and width of one
    // bucket column.
    const char* buckets[] = {"AG30", "AG60", "AG90", "AG"};
    const char* captions[] = {"<=30Days", "<=60Days", "<=90Days", ">90Days"};
    const int left[] = {394, 476, 558, 640};
    const int width[] = {80, 80, 80, 78};
    for (int i = 0; i < 4; ++i)
        AddColumn(QString::fromLatin1(captions[i]), QString::fromLatin1(buckets[i]), left[i],
                  width[i], true, MoneyMask);

    // The receipts of each invoice, under it.
    ReceiptBand = QuickRep1.AddBand(TReportBand::TKind::SubDetail);
    // Set before the fields below are added, so AddField reads them from Receipt_CDS and not from
    // Work_CDS.
    ReceiptBand->Height = 16;
    ReceiptBand->DataSet = Receipt_CDS;
    ReceiptBand->Background = QPalette().color(QPalette::ToolTipBase);
    // Found by the invoice's key, not by where the layout has got to: a page
    // laid out again from the middle shows the same receipts.
    ReceiptBand->OnRows = [this]() {
        const TField* id = Work_CDS->FindField(QStringLiteral("ID"));
        // No ID, or an invoice not in the index, gives the empty range (0,0), so no receipts
        // print. This is also the case when the index was cleared because receipts are off.
        if (!id || id->IsNull()) return std::pair<int, int>(0, 0);
        return FReceiptRows.value(id->AsLargeInt(), std::pair<int, int>(0, 0));
    };
    AddField(ReceiptBand, QStringLiteral("TRANDATE"), 72, 80, false);
    AddField(ReceiptBand, QStringLiteral("TRANDESC"), 154, 150, false)->WordWrap = true;
    AddField(ReceiptBand, QStringLiteral("AMOUNT"), 306, 86, true, MoneyMask);

    SummaryCaption->Text = QStringLiteral("Report Total");
    Summary->Background = MoneyGreen;
    // Each bucket is totalled per group and for the report; the invoice amount is not totalled.
    for (int i = 0; i < 4; ++i) {
        AddTotal(GroupFooter, QString::fromLatin1(buckets[i]), left[i], width[i], false);
        AddTotal(Summary, QString::fromLatin1(buckets[i]), left[i], width[i], true);
    }
    // Started here so that it is under way while the user picks options.
    StartRepair();
}

void TfmSalesAgingRpt::StartRepair() {
    FRepair = TRepair::Running;
    FRepairError.clear();
    // The callbacks can outlive the window; through the guarded pointer they do nothing once it is
    // gone. The last callback reports whether the window still exists.
    QPointer<TfmSalesAgingRpt> self(this);
    dmMain()->RunWriterInBackground(
        QStringLiteral("PaidAmountsRepair"),
        [](TFbConnection& conn) {
            TdmMain::RecalculatePaidAmounts(conn);
            return QVariant();
        },
        [self](const QVariant&) {
            // Success reaches RepairEnded as an empty error.
            if (self) self->RepairEnded(QString());
        },
        [self](const QString& error) {
            if (self) self->RepairEnded(error);
        },
        [self]() { return !self.isNull(); });
}

void TfmSalesAgingRpt::RepairEnded(const QString& error) {
    // An empty error means Done; anything else means Failed, and the text is kept for
    // WaitForRepair.
    FRepair = error.isEmpty() ? TRepair::Done : TRepair::Failed;
    FRepairError = error;
    // While Preview waits, the error is left for WaitForRepair to show after its loop ends.
    // Otherwise a failure is shown at once and a success says nothing.
    if (FWaiting)
        FWaiting->quit();  // "Preview" tells the user
    else if (!error.isEmpty())
        ShowError(error);
}

bool TfmSalesAgingRpt::WaitForRepair() {
    // A wait is already running, so a second Preview returns at once.
    if (FWaiting) return false;  // "Preview" already waits
    // A repair that failed is tried again: the report counts only what the
    // receipts say.
    if (FRepair == TRepair::Failed) StartRepair();
    // A nested event loop keeps the window responsive until RepairEnded quits it, or until the
    // dialog finishes (Close) and the handler quits it.
    if (FRepair == TRepair::Running) {
        QPointer<TfmSalesAgingRpt> self(this);
        bool closed = false;
        QEventLoop loop;
        const auto onClose = connect(this, &QDialog::finished, &loop, [&]() {
            closed = true;
            loop.quit();
        });
        FWaiting = &loop;
        BitBtn1->setEnabled(false);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        loop.exec();
        QGuiApplication::restoreOverrideCursor();
        // The window may have been destroyed during the loop, so no member is touched after that.
        if (!self) return false;
        disconnect(onClose);
        FWaiting = nullptr;
        BitBtn1->setEnabled(true);
        // Closing the window while waiting runs no report.
        if (closed) return false;
    }
    // This shows the failure of the first repair, or of the retry just waited for.
    if (FRepair == TRepair::Failed) {
        ShowError(FRepairError);
        return false;
    }
    return true;
}

void TfmSalesAgingRpt::IndexReceipts() {
    FReceiptRows.clear();
    // Every row is read first, since the index stores row positions over the whole set.
    Receipt_CDS->FetchRest();
    const TField* invoice = Receipt_CDS->FieldByName(QStringLiteral("INVOICE_ID"));
    const int rows = Receipt_CDS->RecordCount();
    // Receipts with equal invoice keys form one run. Each invoice's receipts sit together because
    // T.ID follows the listing's own sort keys. For keys 7,7,9 the index gets 7→(0,2) and 9→(2,3).
    for (int first = 0; first < rows;) {
        const QVariant key = Receipt_CDS->ValueAt(first, invoice);
        int end = first + 1;
        while (end < rows && Receipt_CDS->ValueAt(end, invoice) == key) ++end;
        FReceiptRows.insert(key.toLongLong(), {first, end});
        first = end;
    }
}

void TfmSalesAgingRpt::BitBtn1Click() {
    struct TBy {
        const char *Extra, *From, *Order, *Group, *Shows;
    };
    static const TBy by[] = {
        {",A.NICKNAME,T.AR_ACCT_ID,", "T LEFT JOIN AR_ACCT A ON T.AR_ACCT_ID=A.ID",
         "T.INVOICEDATE,T.INVOICENO", "", ""},
        {",A.NAME,T.AR_ACCT_ID,", "T LEFT JOIN AR_ACCT A ON T.AR_ACCT_ID=A.ID",
         "A.NAME,T.INVOICEDATE,T.INVOICENO", "AR_ACCT_ID", "NAME"},
        {",A.NAME,T.SYS_USER_ID,", "T LEFT JOIN SYS_USER A ON T.SYS_USER_ID=A.ID",
         "A.NAME,T.INVOICEDATE,T.INVOICENO", "SYS_USER_ID", "NAME"}};
    // No report runs until the paid amounts have been repaired.
    if (!WaitForRepair()) return;
    if (cb2->currentIndex() < 0) cb2->setCurrentIndex(0);
    const TBy& b = by[Chosen(cb2)];
    // The key last: the receipts below come in the very same order.
    const QString order = QString::fromLatin1(b.Order) + QStringLiteral(",T.ID");
    // Outstanding is total minus paid, placed by the invoice's age in days. An invoice 45 days old
    // puts it all in AG60 and 0 in the others. Only invoices with something outstanding are
    // listed.
    const QString sql =
        "SELECT T.ID,T.INVOICEDATE,T.INVOICENO," + kRefs + " AS REF,T.AMTTOTAL,T.AMTPAID " +
        QString::fromLatin1(b.Extra) +
        "CASE WHEN (CURRENT_DATE-T.INVOICEDATE<=30) THEN T.AMTTOTAL-T.AMTPAID ELSE 0 END AS "
        "AG30, "
        "CASE WHEN (CURRENT_DATE-T.INVOICEDATE>30)AND(CURRENT_DATE-T.INVOICEDATE<=60) THEN "
        "T.AMTTOTAL-T.AMTPAID ELSE 0 END AS AG60, "
        "CASE WHEN (CURRENT_DATE-T.INVOICEDATE>60)AND(CURRENT_DATE-T.INVOICEDATE<=90) THEN "
        "T.AMTTOTAL-T.AMTPAID ELSE 0 END AS AG90, "
        "CASE WHEN (CURRENT_DATE-T.INVOICEDATE>90) THEN T.AMTTOTAL-T.AMTPAID ELSE 0 END AS AG "
        "FROM AR_TRAN " +
        QString::fromLatin1(b.From) + " WHERE T.AMTTOTAL>T.AMTPAID ORDER BY " + order;
    // The statement has no date parameters, so the map is empty.
    OpenWork(sql, {});
    // The receipts of every invoice listed, read at once rather than by a
    // statement per invoice.
    Receipt_CDS->Close();
    // Both are cleared on every run, so a run without receipts shows none from an earlier run.
    FReceiptRows.clear();
    if (cbWithReceipt->isChecked()) {
        // This has the same From and WHERE as the invoices, so it covers the same invoices. The
        // inner JOIN leaves out invoices without receipts, and their lookup falls back to (0,0).
        // Receipts are signed by their type factor and ordered by date, then ID, within the
        // invoice.
        Receipt_CDS->CommandText =
            "SELECT T.ID AS INVOICE_ID,C.TRANDATE,C.TYPE1NOTE,C.TRANDESC,"
            "C.TRANAMT*C.CB_TRANTYPE_FACTOR AS AMOUNT FROM AR_TRAN " +
            QString::fromLatin1(b.From) +
            " JOIN CB_TRAN C ON C.AR_TRAN_ID=T.ID WHERE T.AMTTOTAL>T.AMTPAID ORDER BY " + order +
            ",C.TRANDATE,C.ID";
        Receipt_CDS->Open();
        IndexReceipts();
    }
    // With "None", the empty group field makes one group of all rows.
    GroupHeader->GroupField = QString::fromLatin1(b.Group);
    GroupName->FieldName = QString::fromLatin1(b.Shows);
    // Without a grouping the one group's header would be an empty strip.
    GroupName->Enabled = !GroupName->FieldName.isEmpty();
    GroupHeader->Height = GroupName->Enabled ? FGroupHeaderHeight : 0;
    // The band prints only when receipts were asked for and read.
    ReceiptBand->Enabled = cbWithReceipt->isChecked();
    TfmRpt::BitBtn1Click();
}

// ------------------------------------------------------------ bank

TfmCbRpt::TfmCbRpt(QWidget* parent)
    : TfmRpt(QStringLiteral("Bank Transactions Report"), QStringLiteral("Bank Transactions Report"),
             parent) {
    setObjectName(QStringLiteral("fmCbRpt"));
    TReportBand *header, *footer;
    TReportText* name;
    AddGroup(header, name, footer);
    // The group breaks on the account name, and the same field is shown in its header. The
    // statement orders by name so that each account's rows are contiguous.
    header->GroupField = name->FieldName = QStringLiteral("NAME");
    const int w = ContentWidth();
    AddColumn(QStringLiteral("Date"), QStringLiteral("TRANDATE"), 0, 80, false);
    AddColumn(QStringLiteral("Tran-Type"), QStringLiteral("TYPE1NOTE"), 84, 110, false);
    AddColumn(QStringLiteral("Description"), QStringLiteral("TRANDESC"), 198, w - 340, false,
              QString(), true);
    // The signed amount is right-aligned in the last 136 pixels, with totals per account and for
    // the report.
    AddColumn(QStringLiteral("Amount"), QStringLiteral("TRANAMT"), w - 136, 136, true, MoneyMask);
    AddTotal(footer, QStringLiteral("TRANAMT"), w - 136, 136, false);
    AddTotal(Summary, QStringLiteral("TRANAMT"), w - 136, 136, true);
}

void TfmCbRpt::BitBtn1Click() {
    OpenWork(QStringLiteral("SELECT A.NAME,T.TRANDATE,T.TYPE1NOTE,T.TRANDESC,T.TRANAMT*T.CB_"
                            "TRANTYPE_FACTOR AS TRANAMT FROM CB_TRAN T,CB_ACCT A WHERE "
                            "A.ID=T.CB_ACCT_ID AND T.TRANDATE BETWEEN :D1 AND :D2 ORDER BY "
                            "A.NAME,T.TRANDATE"),
             DateParams());
    TfmRpt::BitBtn1Click();
}

// ------------------------------------------------------------ products

TfmProdRpt::TfmProdRpt(QWidget* parent)
    : TfmRpt(QStringLiteral("Product Transaction Report"),
             QStringLiteral("Product Transactions Report"), parent) {
    setObjectName(QStringLiteral("fmProdRpt"));
    TReportBand *header, *footer;
    TReportText* name;
    AddGroup(header, name, footer);
    // Groups break on the product name, which the procedure returns in order.
    header->GroupField = name->FieldName = QStringLiteral("ANAME");
    const int w = ContentWidth();
    AddColumn(QStringLiteral("Date"), QStringLiteral("ADATE"), 0, 80, false);
    AddColumn(QStringLiteral("Tran-Type"), QStringLiteral("ATYPE"), 84, 80, false);
    AddColumn(QStringLiteral("Doc-No"), QStringLiteral("ANO"), 168, 100, false);
    AddColumn(QStringLiteral("Ref"), QStringLiteral("AREF"), 272, w - 390, false, QString(), true);
    AddColumn(QStringLiteral("Amount"), QStringLiteral("AQTY"), w - 112, 112, true);
    // An empty mask is used because the figures are quantities, not money.
    AddTotal(footer, QStringLiteral("AQTY"), w - 112, 112, false, QString());
    AddTotal(Summary, QStringLiteral("AQTY"), w - 112, 112, true, QString());
}

void TfmProdRpt::BitBtn1Click() {
    // Every invoice line out and stock batch line in, by product name and
    // date (UNION ALL there: two equal movements, two like sales on one
    // invoice, are two). The procedure gives them in that order without
    // sorting them all first, so the first page comes at once.
    OpenWork(QStringLiteral("SELECT ANAME,ADATE,ATYPE,ANO,AREF,AQTY FROM "
                            "RPT_PRODUCT_TRAN(:D1, :D2, :D3, :D4)"),
             DateParams(2));
    TfmRpt::BitBtn1Click();
}
