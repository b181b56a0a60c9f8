/*
 * Helpers for the printing tests. PdfText turns a PDF into text with the pdftotext tool.
 * ReadNextPreview polls for the report preview once it is the active modal window. It records each
 * page's texts and items, can save the report to PDF through the preview's "Save" button and read
 * that PDF back, then closes the preview. AddLinesTemplate and AddInvoices insert a print template
 * with its fields and two invoices with their lines, for the tests to print.
 */
#include "PrintTestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "TReportDocument.h"
#include "TReportPreview.h"
#include "uDmMain.h"

QString PdfText(const QString& file) {
    QProcess p;
    // "-layout" keeps the columns' spacing, and "-" sends the text to standard output instead of a
    // file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // Only what pdftotext wrote to standard output within 30 seconds comes back.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QToolButton* ButtonNamed(QWidget* w, const QString& text) {
    // Only a visible button whose text matches exactly is returned, so hidden buttons with the
    // same text are passed over.
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

void ReadNextPreview(TPreviewSeen& seen, TScriptedMessages& msgs, const QString& pdf) {
    // The preview, not whichever modal window is active first: a report
    // window may run a wait of its own before its preview opens.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // seen and msgs are captured by reference, so the caller must keep both alive until a preview
    // has appeared and been read.
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, &msgs, pdf]() {
        auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget());
        if (!preview || !preview->isVisible()) return;
        // The timer is stopped and deleted at once, so each call reads one preview only.
        timer->stop();
        timer->deleteLater();
        TReportDocument& doc = preview->Document();
        for (int i = 0; i < doc.TotalPages(); ++i) {
            seen.Pages << doc.Page(i).Texts();
            seen.Items << doc.Page(i).Items;
        }
        if (!pdf.isEmpty()) {
            // The path is queued as the next scripted input before "Save" is clicked.
            msgs.InputValues << pdf;
            QToolButton* save = ButtonNamed(preview, QStringLiteral("Save"));
            QVERIFY(save);
            QTest::mouseClick(save, Qt::LeftButton);
            seen.PdfText = PdfText(pdf);
        }
        // Closing the preview lets the click that opened it return, which is why Run reads seen
        // right after that click.
        preview->close();
    });
    timer->start();
}

const TPageItem* ItemWithText(const std::vector<TPageItem>& items, const QString& text) {
    for (const TPageItem& i : items)
        if (i.Kind == TPageItem::TKind::Text && i.Text() == text) return &i;
    return nullptr;
}

int AddLinesTemplate(TdmMain& dm) {
    // The template is 600 by 500 with 10 lines per page, and its tree node is returned for
    // callers.
    const int node = dm.InsertSysTreeView("SO_DOTEMPLATE", "Lines", 20, 0, 0, 0);
    dm.ExecSQL(
        "INSERT INTO SO_DOTEMPLATE (ID, SYS_TREEVIEW_ID, NAME, PAGE_WIDTH, PAGE_HEIGHT, "
        "ORIENTATION, PAPERSIZE, HEADER_HEIGHT, FOOTER_HEIGHT, LINECOUNT, PRINTIMG) VALUES "
        "(100, :NODE, 'Lines', 600, 500, 1, 'Custom', 100, 100, 10, 0)",
        {{"NODE", node}});
    // Each row gives group, title, dataset, table, field, visible, space, left and top. The
    // "Reference" row has VISIBLE 0.
    const char* rows[] = {
        "'Header', 'Invoice No', 'Tran_CDS', 'AR_TRAN', 'INVOICENO', 1, 0, 10, 10",
        "'Header', '邮编', 'Tran_CDS', 'AR_ACCT', 'ZIPCODE', 1, 3, 10, 40",
        "'Header', 'Reference', 'Tran_CDS', 'AR_TRAN', 'REF1', 0, 0, 10, 70",
        "'Detail', 'Description', 'Item_CDS', 'AR_TRANITEM', 'ITEMDESC', 1, 0, 10, 0",
        "'Footer', 'Page No', 'System', '', 'PAGENO', 1, 0, 10, 10",
        "'Footer', 'Company', 'Flag_CDS', 'SO_DOTEMPLATESETUP', 'NAME', 1, 0, 200, 10"};
    // The columns after TOP are the same for every field: 150 by 20, Segoe UI 9, black, no wrap.
    for (const char* r : rows)
        dm.ExecSQL(QString::fromUtf8(
                       "INSERT INTO SO_DOTEMPLATEFIELD (SO_DOTEMPLATE_ID, GROUPNAME, TITLE, "
                       "DATASET, DATATABLE, DATAFIELD, VISIBLE, SPACE, \"LEFT\", TOP, WIDTH, "
                       "HEIGHT, FONTNAME, FONTSIZE, FONTSTYLE, FONTCOLOR, WORDWRAP, "
                       "RIGHTADJ, ORDERINGROUP) VALUES (100, ") +
                   QString::fromUtf8(r) + ", 150, 20, 'Segoe UI', 9, 'Normal', 'Black', 0, 0, 0)");
    return node;
}

void AddInvoices(TdmMain& dm) {
    dm.ExecSQL(
        "INSERT INTO AR_ACCT (ID, NICKNAME, NAME, ZIPCODE) VALUES (1, 'Acme', 'Acme Ltd', "
        "'123456')");
    dm.ExecSQL("INSERT INTO AR_ACCT (ID, NICKNAME, NAME) VALUES (2, 'Bolt', 'Bolt & Co')");
    // Invoice 1 gets 3 lines and invoice 2 gets 25, more than the template's LINECOUNT of 10.
    const int counts[] = {3, 25};
    for (int inv = 1; inv <= 2; ++inv) {
        dm.ExecSQL(QString("INSERT INTO AR_TRAN (ID, INVOICENO, INVOICEDATE, AR_ACCT_ID, "
                           "AR_TRANTYPE_ID, SYS_TREEVIEW_ID, REF1) VALUES (%1, 'INV-%1', "
                           "'2026-12-01', %1, 1, 10, 'HIDDEN-REF')")
                       .arg(inv));
        for (int line = 1; line <= counts[inv - 1]; ++line)
            dm.ExecSQL(QString("INSERT INTO AR_TRANITEM (ID, AR_TRAN_ID, LINE, ITEMDESC, QTY, "
                               "PRICE, AMOUNT) VALUES (%1, %2, %3, 'Item %2-%3', 1, 10, 10)")
                           .arg(inv * 100 + line)
                           .arg(inv)
                           .arg(line));
    }
}
