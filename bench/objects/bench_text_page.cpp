// A detail page of an estimate: 214 text objects (26 lines of eight columns
// and six header texts) get their texts set and are laid out and drawn onto
// a 300-dpi A4 image, the way a report module fills and prints one page.
// The anchor, timed in the same iterations, draws the same strings in the
// same fonts into the same rectangles with QPainter::drawText; the figure
// is the ratio of the two, ratio_to_draw_text.
#include "DrawTestSupport.h"
#include "ObjectTestSupport.h"
#include "WRClassCatalogue.h"
#include "WRHelpers.h"
#include "WRText30.h"

#include "forms/Units.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace av = ob::automation;

namespace {

constexpr int32_t kMm = 10000;
constexpr int kDpi = 300;

struct PageText {
    KTRect rect;
    std::u16string text;
    bool right = false;
};

// The texts of one page: line numbers, names, 規格・仕様 texts, units,
// quantities, unit prices, amounts and notes, and the page header.
std::vector<PageText> DetailPage()
{
    std::vector<PageText> page;
    const char16_t* headers[] = {u"御見積書", u"工事名称：〇〇様邸新築工事", u"見積番号：000123",
                                 u"令和 6年10月 1日", u"株式会社山田工務店", u"1 / 3"};
    for (int i = 0; i < 6; ++i)
        page.push_back({{(10 + 32 * i) * kMm, 10 * kMm, (40 + 32 * i) * kMm, 18 * kMm}, headers[i]});
    const char16_t* names[] = {u"基礎工事", u"木工事（構造材）", u"屋根工事", u"外壁サイディング張り", u"内装クロス貼り"};
    const char16_t* specs[] = {u"ベタ基礎 W=150", u"桧 105×105", u"ガルバリウム鋼板", u"窯業系 t=16", u"量産品"};
    const int32_t widths[] = {8, 40, 34, 12, 18, 22, 26, 30};
    for (int line = 0; line < 26; ++line) {
        int32_t x = 10 * kMm;
        const int32_t y = (30 + 9 * line) * kMm;
        const std::u16string cells[] = {
            QString::number(line + 1).toStdU16String(),
            names[line % 5],
            specs[line % 5],
            u"式",
            QString::number(12.5 + line).toStdU16String(),
            (u"¥" + QString::number(1200 + 37 * line).toStdU16String()),
            QString::number(1234567 + 1111 * line).toStdU16String(),
            u"別途",
        };
        for (int c = 0; c < 8; ++c) {
            page.push_back({{x, y, x + widths[c] * kMm, y + 8 * kMm}, cells[c], c >= 4 && c <= 6});
            x += widths[c] * kMm;
        }
    }
    return page;
}

struct Objects {
    FakeSite site;
    std::vector<WIObject*> objects;
    std::vector<wr::WRText30*> texts;

    explicit Objects(const std::vector<PageText>& page)
    {
        site.converts = false;
        for (const PageText& p : page) {
            KTClassId cls = kt::CLSID_WRText30;
            WIObject* o = nullptr;
            KCreateObject(&cls, &kt::IID_WIObject, reinterpret_cast<void**>(&o));
            o->SetSite(&site);
            o->SetObjectRect(&p.rect);
            WIDispatch* d = nullptr;
            o->QueryInterface(&kt::IID_WIDispatch, reinterpret_cast<void**>(&d));
            d->Release();
            auto* t = static_cast<wr::WRText30*>(d);
            auto put = [t](int32_t id, KTVariant v) {
                KTArgList args{&v, 1};
                KTVariant ignored = KTVariant::empty();
                t->Invoke(id, av::INVOKE_PROPERTYPUT, &args, &ignored);
            };
            put(309, KTVariant::ui4(p.right ? 1 : 0));
            // As the templates hold them: no border, no background, so the
            // work is the anchor's (the rows alone).
            for (int32_t id : {261, 262, 263, 264})
                put(id, KTVariant::boolean(0));
            put(102, KTVariant::boolean(-1));
            objects.push_back(o);
            texts.push_back(t);
        }
    }
    ~Objects()
    {
        for (WIObject* o : objects)
            o->Release();
    }
};

QImage A4Page()
{
    QImage image(2480, 3508, QImage::Format_RGB32);
    const int dpm = int(kDpi / 0.0254 + 0.5);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

using Clock = std::chrono::steady_clock;

void BM_DetailPageOfTextObjects(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);
    const std::vector<PageText> page = DetailPage();
    Objects objects(page);
    QImage image = A4Page();
    // The same font the objects draw with: 10 pt IPAMincho at 300 dpi.
    QFont font(ob::forms::substituteFontFamily(QStringLiteral("ＭＳ 明朝")));
    font.setPixelSize(10 * kDpi / 72);
    double textSeconds = 0, anchorSeconds = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        const auto t0 = Clock::now();
        {
            ob::gdi::DeviceContext dc(&image);
            for (std::size_t i = 0; i < page.size(); ++i) {
                KTVariant v = KTVariant::str(av::allocString(page[i].text));
                KTArgList args{&v, 1};
                KTVariant ignored = KTVariant::empty();
                objects.texts[i]->Invoke(300, av::INVOKE_PROPERTYPUT, &args, &ignored);
                av::clearVariant(v);
                DrawView(View(objects.objects[i]), dc, nullptr, 1);
            }
        }
        const auto t1 = Clock::now();
        image.fill(Qt::white);
        const auto t2 = Clock::now();
        {
            QPainter p(&image);
            p.setFont(font);
            p.setPen(Qt::black);
            for (const PageText& t : page) {
                const KTRect px = wr::UnitsToPixels(t.rect, kDpi, kDpi);
                const QRect r(px.left, px.top, px.right - px.left, px.bottom - px.top);
                p.drawText(r, (t.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop,
                           QString::fromStdU16String(t.text));
            }
        }
        const auto t3 = Clock::now();
        const double text = std::chrono::duration<double>(t1 - t0).count();
        textSeconds += text;
        anchorSeconds += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(text);
    }
    state.counters["ratio_to_draw_text"] = anchorSeconds > 0 ? textSeconds / anchorSeconds : 0;
    state.counters["texts"] = double(page.size());
}
BENCHMARK(BM_DetailPageOfTextObjects)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
