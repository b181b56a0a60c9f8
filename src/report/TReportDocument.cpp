#include "TReportDocument.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScopeGuard>
#include <QTextLayout>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "TClientDataSet.h"
#include "TDisplayFormat.h"

namespace {

// Texts are measured at the unit of the page, 96 per inch, whatever they
// are painted on later.
QPaintDevice* MeasureDevice() {
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_ARGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return &image;
}

// A date mask in the classic letters (d, m, y; "nn" minutes) in Qt's.
QString DateMask(const QString& mask) {
    QString out;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == 'm' || c == 'M')
            out += 'M';
        else if (c == 'n' && i + 1 < mask.size() && mask[i + 1] == 'n') {
            out += QStringLiteral("mm");
            ++i;
        } else
            out += c;
    }
    return out;
}

QString FormatValue(const QVariant& v, const QString& mask, const TField* f) {
    if (!v.isValid() || v.isNull()) return QString();
    const int t = v.userType();
    const QString m = mask.isEmpty() && f ? f->DisplayFormat : mask;
    if (t == qMetaTypeId<TMoney>()) {
        QString text = TDisplayFormat::FormatMoney(m, v.value<TMoney>());
        // Without a mask a decimal prints in its shortest exact form (a
        // quantity of 20 as "20", not "20.0000").
        if (m.isEmpty() && text.contains('.')) {
            while (text.endsWith('0')) text.chop(1);
            if (text.endsWith('.')) text.chop(1);
        }
        return text;
    }
    if (t == QMetaType::Double || t == QMetaType::Float)
        return TDisplayFormat::FormatFloat(m, v.toDouble());
    if (t == QMetaType::Int || t == QMetaType::LongLong)
        return TDisplayFormat::FormatInteger(m, v.toLongLong());
    if (t == QMetaType::QDate)
        return mask.isEmpty() ? TDisplayFormat::FormatDate(v.toDate())
                              : v.toDate().toString(DateMask(mask));
    if (t == QMetaType::QDateTime)
        return mask.isEmpty() ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))
                              : v.toDateTime().toString(DateMask(mask));
    return v.toString();
}

// A running total of one element.
struct TTotal {
    TMoney Money;
    qint64 Int = 0;
    double Float = 0;
    int Type = 0;  // 0 none yet, 1 money, 2 integer, 3 float
    void Add(const QVariant& v) {
        if (!v.isValid() || v.isNull()) return;
        const int t = v.userType();
        if (t == qMetaTypeId<TMoney>()) {
            Money = Money + v.value<TMoney>();
            Type = 1;
        } else if (t == QMetaType::Int || t == QMetaType::LongLong) {
            Int += v.toLongLong();
            if (Type == 0) Type = 2;
        } else {
            Float += v.toDouble();
            Type = 3;
        }
    }
    QVariant Value() const {
        switch (Type) {
            case 1:
                return QVariant::fromValue(Money);
            case 2:
                return Int;
            case 3:
                return Float;
            default:
                return 0;
        }
    }
};

}  // namespace

// Where the layout stood at the start of a step: enough to lay out again
// from there what followed.
struct TLayoutState {
    bool Started = false;
    bool HasRows = false;
    bool FirstRecord = true;
    bool PageOpen = false;
    bool Done = false;
    int Row = -1;     // the master record current
    int PageNo = -1;  // the page being filled, 0-based
    double Y = 0;
    std::vector<QVariant> GroupValues;
    std::vector<TTotal> Totals;
    QVariant HookState;
};

// The layout: one master record a step, so that pages come as they are asked
// for, and the rows are read only as far as the pages laid out need. It holds
// a few finished pages; for every page it keeps where the step that began it
// started, so that a page let go can be laid out again, the same.
class TReportLayout {
public:
    explicit TReportLayout(TReport& r)
        : R(r), FPage(r.PageSize()), FPrinted(QDateTime::currentDateTime()) {
        for (const auto& b : R.Bands()) {
            if (b->Kind() == TReportBand::TKind::GroupHeader) FGroups.push_back(b.get());
            for (const auto& e : b->Elements())
                if (auto* t = dynamic_cast<TReportText*>(e.get());
                    t && t->Kind == TReportText::TKind::Total) {
                    FTotalIndex.insert(t, int(FTotalElements.size()));
                    FTotalElements.push_back(t);
                }
        }
        S.GroupValues.resize(FGroups.size());
        S.Totals.resize(FTotalElements.size());
        FStepStart = S;
    }

    bool Done() const { return S.Done; }
    int Held() const { return int(FCache.size()); }
    // Pages finished at the front of the layout: all of them once Done.
    int FinishedPages() const { return FClosed; }

    // The page, laid out again from where it began when it is not held.
    const TReportPage& Page(int index, bool asked) {
        auto it = FCache.find(index);
        if (it == FCache.end()) {
            Relay(index);
            it = FCache.find(index);
            if (it == FCache.end()) throw std::out_of_range("report page");
        }
        it->second.Use = ++FClock;
        it->second.Asked = it->second.Asked || asked;
        return it->second.Page;
    }

    bool Step() {
        if (S.Done) return false;
        TClientDataSet* ds = R.DataSet;
        FStepStart = S;
        if (ds && S.Started) FStepStart.Row = ds->RecNo();
        if (R.SaveHookState) FStepStart.HookState = R.SaveHookState();
        if (!S.Started) {
            S.Started = true;
            S.HasRows = ds && ds->Active() && HasRow(ds, 0);
            if (S.HasRows) ds->First();
            NewPage();
            if (auto* title = R.Band(TReportBand::TKind::Title)) PrintBand(*title);
            if (!ds) {
                // No master set: one pass of the bands.
                PrintRecord();
                Finish();
                return false;
            }
        }
        if (!S.HasRows || ds->Eof()) {
            Finish();
            return false;
        }
        // Group headers: where the group's column changes.
        for (size_t g = 0; g < FGroups.size(); ++g) {
            const QVariant v = GroupValue(*FGroups[g], ds->RecNo());
            if (S.FirstRecord || v != S.GroupValues[g]) {
                for (size_t inner = g; inner < FGroups.size(); ++inner) {
                    S.GroupValues[inner] = GroupValue(*FGroups[inner], ds->RecNo());
                    // A group header keeps with the first line of its group.
                    const TReportBand* detail = R.Band(TReportBand::TKind::Detail);
                    if (FGroups[inner]->Enabled)
                        PrintBand(*FGroups[inner], detail && detail->Enabled ? detail->Height : 0);
                }
                break;
            }
        }
        S.FirstRecord = false;
        PrintRecord();
        // Group footers while this record is still current, so that they
        // show its group's values. The last record is the one no row follows:
        // the next row is read, and no further.
        const int next = ds->RecNo() + 1;
        const bool last = !HasRow(ds, next);
        size_t closeFrom = FGroups.size();
        for (size_t g = 0; g < FGroups.size(); ++g)
            if (last || GroupValue(*FGroups[g], next) != S.GroupValues[g]) {
                closeFrom = g;
                break;
            }
        for (size_t g = FGroups.size(); g-- > closeFrom;)
            if (TReportBand* footer = FGroups[g]->Footer) PrintBand(*footer);
        // A record that starts a page: this page is closed while its own
        // record is current (its footer shows its values), the next page
        // opened on the next one.
        if (last) {
            // The summary and the last footer still see the last record.
            Finish();
            return false;
        }
        TReportBand* detail = R.Band(TReportBand::TKind::Detail);
        if (detail && detail->ForceNewPage) {
            ClosePage();
            ds->Next();
            NewPage();
        } else {
            ds->Next();
        }
        return true;
    }

private:
    struct TCached {
        TReportPage Page;
        quint64 Use = 0;
        bool Asked = false;  // asked for by a caller, not only laid out ahead
    };

    TReport& R;
    QSize FPage;
    const QDateTime FPrinted;
    TLayoutState S;          // where the layout stands
    TLayoutState FStepStart;  // where the step under way began
    TReportPage FCurrent;    // the page being filled
    int FClosed = 0;         // pages finished at the front
    std::vector<TLayoutState> FBegins;  // per page: the start of the step that began it
    std::map<int, TCached> FCache;
    quint64 FClock = 0;
    int FKeepFrom = 0;  // while laying out again: pages before this one are let go
    int FRelaid = -1;   // the page being laid out again
    std::vector<TReportBand*> FGroups;
    std::vector<TReportText*> FTotalElements;
    QHash<const TReportText*, int> FTotalIndex;
    // A sub-detail set whose current master has none of its rows.
    const TClientDataSet* FBlankSet = nullptr;

    // Whether the set has a row at index row, reading packets up to it. A
    // set whose rest could not be read fails the report rather than print
    // part of it.
    static bool HasRow(TClientDataSet* ds, int row) {
        while (row >= ds->RecordCount() && !ds->AllFetched()) {
            if (ds->FetchFailed()) ds->FetchRest();  // throws why
            ds->FetchMore(ds->PacketRecords > 0 ? ds->PacketRecords
                                                : TPacketReader::RestPacketRows);
        }
        return row < ds->RecordCount();
    }

    // Sub-detail rows are those of one master record: read whole.
    static void ReadEveryRow(TClientDataSet* ds) {
        if (ds && ds->Active() && !ds->AllFetched()) ds->FetchRest();
    }

    // Lays out again from where page index began, up to its end, keeping
    // the pages from index on; then stands where it stood before.
    void Relay(int index) {
        if (index < 0 || index >= int(FBegins.size()) || index >= FClosed) return;
        TClientDataSet* ds = R.DataSet;
        TLayoutState front = S;
        if (ds && ds->Active()) front.Row = ds->RecNo();
        if (R.SaveHookState) front.HookState = R.SaveHookState();
        TReportPage frontPage = std::move(FCurrent);
        const TLayoutState frontStep = FStepStart;
        auto back = qScopeGuard([&]() {
            FKeepFrom = 0;
            FRelaid = -1;
            Restore(front);
            FCurrent = std::move(frontPage);
            FStepStart = frontStep;
        });
        Restore(FBegins[size_t(index)]);
        FKeepFrom = index;
        FRelaid = index;
        FCurrent = TReportPage();
        while (FCache.find(index) == FCache.end() && Step()) {
        }
    }

    void Restore(const TLayoutState& state) {
        S = state;
        TClientDataSet* ds = R.DataSet;
        if (ds && ds->Active() && state.Row >= 0) ds->MoveTo(state.Row);
        if (R.RestoreHookState) R.RestoreHookState(state.HookState);
    }

    void Keep(int index, TReportPage&& page) {
        if (index < FKeepFrom) return;
        TCached& c = FCache[index];
        c.Page = std::move(page);
        c.Use = ++FClock;
        const size_t limit = size_t(std::max(0, R.PagesKept));
        if (limit == 0) return;
        while (FCache.size() > std::max<size_t>(limit, 2)) {
            // Pages laid out ahead go first, the oldest of them; then those
            // asked for longest ago.
            auto victim = FCache.end();
            for (auto i = FCache.begin(); i != FCache.end(); ++i) {
                // Not the page just made, nor the one being laid out again.
                if (i->first == index || i->first == FRelaid) continue;
                if (victim == FCache.end() || (!i->second.Asked && victim->second.Asked) ||
                    (i->second.Asked == victim->second.Asked && i->second.Use < victim->second.Use))
                    victim = i;
            }
            FCache.erase(victim);
        }
    }

    QVariant GroupValue(const TReportBand& band, int row) const {
        if (band.GroupField.isEmpty() || !R.DataSet) return QVariant();
        const TField* f = R.DataSet->FindField(band.GroupField);
        return f ? R.DataSet->ValueAt(row, f) : QVariant();
    }

    double FooterTop() const {
        const TReportBand* footer = R.Band(TReportBand::TKind::PageFooter);
        const int h = footer && footer->Enabled ? footer->Height : 0;
        return FPage.height() - R.MarginBottom - h;
    }

    void NewPage() {
        ++S.PageNo;
        if (S.PageNo >= int(FBegins.size())) FBegins.push_back(FStepStart);
        FCurrent = TReportPage();
        S.PageOpen = true;
        S.Y = R.MarginTop;
        if (auto* header = R.Band(TReportBand::TKind::PageHeader)) Place(*header);
    }

    void ClosePage() {
        if (!S.PageOpen) return;
        S.PageOpen = false;
        if (auto* footer = R.Band(TReportBand::TKind::PageFooter)) {
            S.Y = FooterTop();
            Place(*footer);
        }
        FClosed = std::max(FClosed, S.PageNo + 1);
        Keep(S.PageNo, std::move(FCurrent));
        FCurrent = TReportPage();
    }

    void Finish() {
        if (S.Done) return;
        if (auto* summary = R.Band(TReportBand::TKind::Summary)) PrintBand(*summary);
        ClosePage();
        S.Done = true;
    }

    void Accumulate(TClientDataSet* ds) {
        for (size_t i = 0; i < FTotalElements.size(); ++i) {
            const TReportText* t = FTotalElements[i];
            if (t->DataSet != ds || !ds || !ds->Active() || ds->IsEmpty()) continue;
            if (const TField* f = ds->FindField(t->FieldName)) S.Totals[i].Add(f->Value());
        }
    }

    void PrintRecord() {
        if (auto* detail = R.Band(TReportBand::TKind::Detail)) PrintBand(*detail);
        Accumulate(R.DataSet);
        for (const auto& b : R.Bands()) {
            if (b->Kind() != TReportBand::TKind::SubDetail || !b->Enabled) continue;
            if (b->OnLink) b->OnLink();
            TClientDataSet* sub = b->DataSet;
            ReadEveryRow(sub);
            if (!sub || !sub->Active() || sub->IsEmpty()) {
                PrintBand(*b);
                continue;
            }
            int first = 0, end = sub->RecordCount();
            if (b->OnRows) {
                std::tie(first, end) = b->OnRows();
                first = std::max(first, 0);
                end = std::min(end, sub->RecordCount());
            }
            if (first >= end) {
                // As a set without rows: the band's fields print empty.
                FBlankSet = sub;
                PrintBand(*b);
                FBlankSet = nullptr;
                continue;
            }
            for (sub->MoveTo(first); !sub->Eof() && sub->RecNo() < end; sub->Next()) {
                PrintBand(*b);
                Accumulate(sub);
            }
        }
    }

    // A band in the flow of the page: on the next page when it does not fit.
    // keepWith: the height of what must follow on the same page.
    void PrintBand(TReportBand& band, int keepWith = 0) {
        if (!band.Enabled) return;
        std::vector<TPageItem> items;
        double h = Measure(band, items);
        if (S.Y + h + keepWith > FooterTop() && S.Y > R.MarginTop + HeaderHeight()) {
            ClosePage();
            NewPage();
            items.clear();
            h = Measure(band, items);  // values may depend on the page (page numbers)
        }
        Emit(band, items, h);
    }

    int HeaderHeight() const {
        const TReportBand* header = R.Band(TReportBand::TKind::PageHeader);
        return header && header->Enabled ? header->Height : 0;
    }

    // Header and footer: at their place on the page.
    void Place(TReportBand& band) {
        if (!band.Enabled) return;
        std::vector<TPageItem> items;
        const double h = Measure(band, items);
        Emit(band, items, h);
    }

    void Emit(TReportBand& band, std::vector<TPageItem>& items, double h) {
        TReportPage& page = FCurrent;
        const double x0 = R.MarginLeft;
        if (band.Background.isValid() && h > 0) {
            TPageItem fill;
            fill.Kind = TPageItem::TKind::Fill;
            fill.Rect = QRectF(x0, S.Y, FPage.width() - R.MarginLeft - R.MarginRight, h);
            fill.Color = band.Background;
            page.Items.insert(page.Items.begin() + FirstTextIndex(page), fill);
        }
        for (TPageItem& i : items) {
            i.Rect.translate(x0, S.Y);
            if (i.Kind != TPageItem::TKind::Text)
                page.Items.insert(page.Items.begin() + FirstTextIndex(page), std::move(i));
            else
                page.Items.push_back(std::move(i));
        }
        S.Y += h;
        if (band.AfterPrint) band.AfterPrint(band);
        // Totals in a group footer restart for the next group.
        if (band.Kind() == TReportBand::TKind::GroupFooter)
            for (const auto& e : band.Elements())
                if (auto* t = dynamic_cast<TReportText*>(e.get()))
                    if (const int i = FTotalIndex.value(t, -1); i >= 0) S.Totals[size_t(i)] = TTotal();
    }

    // Pictures and fills go before every text of the page.
    static size_t FirstTextIndex(const TReportPage& page) {
        size_t i = 0;
        while (i < page.Items.size() && page.Items[i].Kind != TPageItem::TKind::Text) ++i;
        return i;
    }

    QString TextOf(TReportText& t) {
        QString value;
        switch (t.Kind) {
            case TReportText::TKind::Label:
                value = t.Text;
                break;
            case TReportText::TKind::Field:
                if (t.DataSet && t.DataSet != FBlankSet && t.DataSet->Active() &&
                    !t.DataSet->IsEmpty())
                    if (const TField* f = t.DataSet->FindField(t.FieldName))
                        value = FormatValue(f->Value(), t.Mask, f);
                break;
            case TReportText::TKind::System: {
                QString v;
                switch (t.SystemData) {
                    case TReportText::TSystemData::Title:
                        v = R.Title;
                        break;
                    case TReportText::TSystemData::Date:
                        v = TDisplayFormat::FormatDate(FPrinted.date());
                        break;
                    case TReportText::TSystemData::Time:
                        v = FPrinted.time().toString(QStringLiteral("hh:mm"));
                        break;
                    case TReportText::TSystemData::DateTime:
                        v = TDisplayFormat::FormatDate(FPrinted.date()) + ' ' +
                            FPrinted.time().toString(QStringLiteral("hh:mm"));
                        break;
                    case TReportText::TSystemData::PageNumber:
                        v = QString::number(S.PageNo + 1);
                        break;
                }
                value = t.Text + v;
                break;
            }
            case TReportText::TKind::Total:
                if (const int i = FTotalIndex.value(&t, -1); i >= 0)
                    value = FormatValue(S.Totals[size_t(i)].Value(), t.Mask, nullptr);
                break;
        }
        if (t.OnPrint) t.OnPrint(t, value);
        return value;
    }

    // The items of a band relative to its top left, and its height.
    double Measure(TReportBand& band, std::vector<TPageItem>& items) {
        double h = band.Height;
        for (const auto& e : band.Elements()) {
            if (!e->Enabled) continue;
            if (auto* img = dynamic_cast<TReportImage*>(e.get())) {
                if (img->Picture.isNull()) continue;
                TPageItem i;
                i.Kind = TPageItem::TKind::Image;
                i.Picture = img->Picture;
                i.Source = img;
                const QSize s = img->Stretch ? img->Geometry.size() : img->Picture.size();
                i.Rect = QRectF(img->Geometry.topLeft(), s);
                items.push_back(std::move(i));
                continue;
            }
            if (auto* shape = dynamic_cast<TReportShape*>(e.get())) {
                TPageItem i;
                i.Kind = TPageItem::TKind::Fill;
                i.Color = shape->Color;
                i.Source = shape;
                i.Rect = QRectF(shape->Geometry);
                items.push_back(std::move(i));
                continue;
            }
            auto* t = dynamic_cast<TReportText*>(e.get());
            if (!t) continue;
            TPageItem i;
            i.Kind = TPageItem::TKind::Text;
            i.Source = t;
            const TFontOf& font = FontOf(*t);
            i.Font = font.Font;
            i.Color = t->Color;
            i.Alignment = t->AlignRight    ? Qt::AlignRight
                          : t->AlignCenter ? Qt::AlignHCenter
                                           : Qt::AlignLeft;
            const QString text = TextOf(*t);
            const QFontMetricsF& fm = font.Metrics;
            const QRect g = t->Geometry;
            if (t->WordWrap) {
                i.Lines = Wrap(text, i.Font, fm, std::max(1, g.width()));
                const double th = i.Lines.size() * fm.lineSpacing();
                i.Rect = QRectF(g.x(), g.y(), g.width(), std::max<double>(g.height(), th));
                // A stretched element makes its band taller.
                h = std::max(h, i.Rect.bottom());
            } else {
                i.Lines = text.isEmpty() ? QStringList() : text.split('\n');
                if (t->AutoSize) {
                    double w = 0;
                    for (const QString& l : i.Lines) w = std::max(w, fm.horizontalAdvance(l));
                    const double th = std::max<qsizetype>(1, i.Lines.size()) * fm.lineSpacing();
                    double x = g.x();
                    if (t->AlignRight)
                        x = g.x() + g.width() - w;
                    else if (t->AlignCenter)
                        x = g.x() + (g.width() - w) / 2;
                    i.Rect = QRectF(x, g.y(), w, th);
                } else {
                    i.Rect = QRectF(g);
                }
            }
            if (i.Lines.isEmpty()) continue;  // nothing to print
            items.push_back(std::move(i));
        }
        return h;
    }

    // The font an element prints in, measured; the same for the whole report.
    struct TFontOf {
        QFont Font;
        QFontMetricsF Metrics;
    };
    std::unordered_map<const TReportText*, TFontOf> FFonts;
    const TFontOf& FontOf(const TReportText& t) {
        auto it = FFonts.find(&t);
        if (it == FFonts.end()) {
            QFont f = t.Font.resolveMask() == 0 ? R.BaseFont : t.Font;
            f.setHintingPreference(QFont::PreferNoHinting);
            it = FFonts.emplace(&t, TFontOf{f, QFontMetricsF(f, MeasureDevice())}).first;
        }
        return it->second;
    }

    static QStringList Wrap(const QString& text, const QFont& font, const QFontMetricsF& fm,
                            int width) {
        // One line that fits with room to spare needs no line breaking (most
        // texts of a report); one near the edge goes the long way.
        if (!text.contains('\n') && fm.horizontalAdvance(text) < width - 2) {
            const QString line = text.trimmed();
            return line.isEmpty() ? QStringList() : QStringList{line};
        }
        QStringList lines;
        for (const QString& para : text.split('\n')) {
            if (para.isEmpty()) {
                lines << QString();
                continue;
            }
            QTextLayout layout(para, font, MeasureDevice());
            QTextOption opt;
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opt);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                lines << para.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
        }
        while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
};

TReportDocument::TReportDocument(TReport& report)
    : FReport(report), FLayout(std::make_unique<TReportLayout>(report)) {}

TReportDocument::~TReportDocument() = default;

QSize TReportDocument::PageSize() const { return FReport.PageSize(); }

QPageLayout::Orientation TReportDocument::Orientation() const {
    const QSize s = PageSize();
    return s.width() > s.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void TReportDocument::LayoutUntil(int count) {
    while (FLayout->FinishedPages() < count && FLayout->Step()) {
    }
}

bool TReportDocument::LayoutStep() { return FLayout->Step(); }

bool TReportDocument::Complete() const { return FLayout->Done(); }

int TReportDocument::PageCount() const { return FLayout->FinishedPages(); }

int TReportDocument::PagesHeld() const { return FLayout->Held(); }

int TReportDocument::TotalPages() {
    while (FLayout->Step()) {
    }
    return FLayout->FinishedPages();
}

const TReportPage& TReportDocument::Page(int index) {
    LayoutUntil(index + 1);
    if (index < 0 || index >= PageCount()) throw std::out_of_range("report page");
    return FLayout->Page(index, true);
}

void TReportDocument::Render(int index, QPainter& painter, const QRectF& target) {
    Paint(Page(index), painter, target);
}

void TReportDocument::Paint(const TReportPage& page, QPainter& painter, const QRectF& target) {
    const QSize size = PageSize();
    const double scale = target.width() / size.width();
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painter is already scaled from page pixels (96 per inch) to the
    // device: a point size must not grow with the device's resolution too.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // Items of one element share a font: it is set up once a page.
    struct TPaintFont {
        QFont Font;
        double Ascent, LineSpacing;
        std::unique_ptr<QFontMetricsF> Metrics;
    };
    std::unordered_map<const TReportElement*, TPaintFont> fonts;
    const TPaintFont* current = nullptr;
    QColor pen;
    for (const TPageItem& i : page.Items) {
        switch (i.Kind) {
            case TPageItem::TKind::Fill:
                painter.fillRect(i.Rect, i.Color);
                break;
            case TPageItem::TKind::Image:
                painter.drawImage(i.Rect, i.Picture);
                break;
            case TPageItem::TKind::Text: {
                auto it = fonts.find(i.Source);
                if (it == fonts.end() || !i.Source) {
                    TPaintFont pf;
                    pf.Font = i.Font;
                    if (pf.Font.pointSizeF() > 0)
                        pf.Font.setPointSizeF(pf.Font.pointSizeF() * 96.0 / dpi);
                    pf.Metrics = std::make_unique<QFontMetricsF>(i.Font, MeasureDevice());
                    pf.Ascent = pf.Metrics->ascent();
                    pf.LineSpacing = pf.Metrics->lineSpacing();
                    it = fonts.insert_or_assign(i.Source, std::move(pf)).first;
                    current = nullptr;
                }
                const TPaintFont& pf = it->second;
                if (current != &pf) {
                    painter.setFont(pf.Font);
                    current = &pf;
                }
                if (pen != i.Color || !pen.isValid()) {
                    painter.setPen(i.Color);
                    pen = i.Color;
                }
                const QFontMetricsF& fm = *pf.Metrics;
                double y = i.Rect.top() + pf.Ascent;
                for (const QString& line : i.Lines) {
                    double x = i.Rect.left();
                    const double w = i.Alignment & (Qt::AlignRight | Qt::AlignHCenter)
                                         ? fm.horizontalAdvance(line)
                                         : 0;
                    if (i.Alignment & Qt::AlignRight)
                        x = i.Rect.right() - w;
                    else if (i.Alignment & Qt::AlignHCenter)
                        x = i.Rect.left() + (i.Rect.width() - w) / 2;
                    painter.drawText(QPointF(x, y), line);
                    y += pf.LineSpacing;
                }
                break;
            }
        }
    }
    painter.restore();
}

bool TReportDocument::Print(QPagedPaintDevice& device) { return Print(device, QPointF()); }

bool TReportDocument::PrintOnPrinter(QPrinter& printer) {
    return Print(printer, FReport.PrinterOffsetMm);
}

bool TReportDocument::Print(QPagedPaintDevice& device, QPointF offsetMm) {
    const QSize size = PageSize();
    const bool landscape = size.width() > size.height();
    const QSizeF portraitPt(std::min(size.width(), size.height()) * 72.0 / 96.0,
                            std::max(size.width(), size.height()) * 72.0 / 96.0);
    // A standard paper by its name, unless Qt defines it wider than high
    // (Ledger): then by its size, so that the orientation means what it says.
    QPageSize pageSize(FReport.Paper);
    const QSizeF named = pageSize.size(QPageSize::Point);
    if (FReport.CustomPaper || named.width() > named.height())
        pageSize = QPageSize(portraitPt, QPageSize::Point, QString(), QPageSize::ExactMatch);
    device.setPageLayout(QPageLayout(pageSize,
                                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&device)) return false;
    // Each page is painted as soon as it is laid out and then let go: the
    // pages held stay few however long the report.
    for (int i = 0;; ++i) {
        LayoutUntil(i + 1);
        if (i >= PageCount()) break;
        if (i > 0 && !device.newPage()) return false;
        const QRectF target(offsetMm.x() / 25.4 * device.logicalDpiX(),
                            offsetMm.y() / 25.4 * device.logicalDpiY(), device.width(),
                            device.height());
        Paint(FLayout->Page(i, false), painter,
              QRectF(target.topLeft(),
                     QSizeF(target.width(), target.width() * size.height() / size.width())));
    }
    return painter.end();
}

bool TReportDocument::SaveToPdf(const QString& fileName) {
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    writer.setTitle(FReport.Title);
    writer.setCreator(QStringLiteral("Tallyvo"));
    return Print(writer);
}
