#include "ReportBlock.h"

#include "Modu1.h"
#include "runtime/text.h"

namespace Reports {

namespace {

const QString kFull = QStringLiteral("\u3000");

QString Honorific(int32_t code)
{
    switch (code) {
    case 1: return QStringLiteral(" 御中");
    case 2: return QStringLiteral(" 殿");
    case 3: return QStringLiteral(" 様");
    default: return QString();
    }
}

// The start of the period with its separator, half-width blanks in both forms.
QString Start_Part(const Screen_Texts& s)
{
    const auto& t = s.text5;
    QString out = Era_Of(t[3], s.gengou) + u' ' + t[3];
    out += t[4].isEmpty() ? QStringLiteral(" 年 \u3000") : QStringLiteral(" 年 ") + t[4];
    out += t[5].isEmpty() ? QStringLiteral(" 月 \u3000 日") : QStringLiteral(" 月 ") + t[5] + QStringLiteral(" 日");
    return out + QStringLiteral("\u3000～\u3000");
}

// A date after its era name: on the cover every part between full-width
// blanks; on the header page half-width blanks, the empty parts as the
// period and the validity each show them.
QString Cover_Date(const QString& y, const QString& m, const QString& d)
{
    QString out = y.isEmpty() ? kFull + kFull : kFull + y;
    out += m.isEmpty() ? QStringLiteral("\u3000年\u3000\u3000") : QStringLiteral("\u3000年\u3000") + m;
    out += d.isEmpty() ? QStringLiteral("\u3000月\u3000\u3000\u3000日") : QStringLiteral("\u3000月\u3000") + d + QStringLiteral("\u3000日");
    return out;
}

// The tax-rate line and the amount beside it, and the tax, wherever the
// invoice states its tax: with tax, and with a registration number also
// without it (a qualified invoice names its tax and the amount per rate);
// the bank lines and the registration number always.
void Write_Invoice_Lines(Page_Buffer& buffer, const Screen_Texts& s, const Block_Options& options)
{
    if (Invoice_States_Tax(options.Zei_flg, s.invoiceNo)) {
        const auto& totals = s.totals;
        buffer.Field(QStringLiteral("Zei_6")) = Rate_Text(s.taxRate);
        if (!totals[0].isEmpty())
            buffer.Field(QStringLiteral("Zei_7")) = totals[0] + u'-';
        if (!totals[1].isEmpty())
            buffer.Field(QStringLiteral("Zei_5")) = totals[1] + u'-';
    }
    for (int i = 0; i < 3; ++i)
        buffer.Field(QStringLiteral("Furi") + QString::number(i + 1)) = s.kouza[size_t(i)];
    buffer.Field(QStringLiteral("Furi5")) = s.invoiceNo;
}

} // namespace

QString Invoice_Period_Text(const Screen_Texts& s)
{
    Screen_Texts work = s;
    if (s.text5_3_Visible) {
        for (const auto& [from, to] : {std::pair{9, 3}, std::pair{12, 6}})
            if (!s.text5[size_t(from)].isEmpty())
                for (int i = 0; i < 3; ++i)
                    work.text5[size_t(to + i)] = s.text5[size_t(from + i)];
    }
    return Period_Text(work, Date_Form::Header_Page);
}

bool Invoice_States_Tax(int32_t zeiFlg, const QString& invoiceNo) { return zeiFlg == 1 || !invoiceNo.isEmpty(); }

QString Rate_Text(double taxRate)
{
    return u' ' + ob::rt::NumText(taxRate * 100) + QStringLiteral("%対象額");
}

QStringList Invoice_Names()
{
    return {QStringLiteral("Zei_6"), QStringLiteral("Zei_7"), QStringLiteral("Furi1"), QStringLiteral("Furi2"),
            QStringLiteral("Furi3"), QStringLiteral("Furi5")};
}

QString Line_Breaks(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u';' || c == u'\uFF1B')
            out += QStringLiteral("\r\n");
        else
            out += c;
    }
    return out;
}

QString Era_Of(const QString& yearText, const QString& gengou)
{
    // The estimate's rule, so that the era label and the printed date agree.
    return Modu1::Era_Label(yearText) == QStringLiteral("平成") ? QStringLiteral("平成") : gengou;
}

QString Period_Text(const Screen_Texts& s, Date_Form form)
{
    const auto& t = s.text5;
    QString out;
    if (!t[3].isEmpty() && s.text5_3_Visible)
        out = Start_Part(s);
    // The completion date goes by the era of its own year, also when the start is left out.
    out += Era_Of(t[6], s.gengou);
    if (form == Date_Form::Cover)
        return out + Cover_Date(t[6], t[7], t[8]);
    out += t[6].isEmpty() ? QStringLiteral(" \u3000") : u' ' + t[6];
    out += t[7].isEmpty() ? QStringLiteral(" 年 \u3000") : QStringLiteral(" 年 ") + t[7];
    out += t[8].isEmpty() ? QStringLiteral(" 月 \u3000 日") : QStringLiteral(" 月 ") + t[8] + QStringLiteral(" 日");
    return out;
}

QString Validity_Text(const Screen_Texts& s, Date_Form form)
{
    const QString& y = s.text1[5];
    const QString& m = s.text1[6];
    const QString& d = s.text1[7];
    QString out = Era_Of(y, s.gengou);
    if (form == Date_Form::Cover)
        return out + Cover_Date(y, m, d);
    out += y.isEmpty() ? kFull + kFull : u' ' + y;
    out += m.isEmpty() ? QStringLiteral("\u3000年\u3000\u3000") : QStringLiteral(" 年 ") + m;
    out += d.isEmpty() ? QStringLiteral("\u3000月\u3000\u3000\u3000日") : QStringLiteral(" 月 ") + d + QStringLiteral(" 日");
    return out;
}

QStringList Block_Names(const Block_Form& form)
{
    const QString& prefix = form.prefix;
    QStringList names;
    for (int i = 1; i <= 8; ++i)
        names << prefix + QString::number(i);
    names << QStringLiteral("Zei_4") << QStringLiteral("Zei_5");
    for (int i = 1; i <= 5; ++i)
        names << QStringLiteral("U_") + QString::number(i);
    names << QStringLiteral("YUBIN") << QStringLiteral("TEL") << QStringLiteral("FAX");
    if (form.invoice)
        names += Invoice_Names();
    return names;
}

void Write_Block(Page_Buffer& buffer, const Block_Form& form, const Screen_Texts& s, const Block_Options& options)
{
    const auto field = [&](int n) -> QString& { return buffer.Field(form.prefix + QString::number(n)); };
    const auto set_if = [](QString& target, const QString& source, const QString& value) {
        if (!source.isEmpty())
            target = value;
    };

    // The addressee: the company, then the person, each with its honorific.
    QString company, person;
    if (!s.text2[1].isEmpty())
        company = Line_Breaks(s.text2[1]) + (options.Kaisha_Keishou == 1 ? QStringLiteral(" 御中") : QString());
    if (!s.text2[3].isEmpty())
        person = Line_Breaks(s.text2[3]) + Honorific(options.Kokyaku_Keishou);
    if (!company.isEmpty() && !person.isEmpty())
        field(1) = company + QStringLiteral("\r\n") + person;
    else if (!company.isEmpty() || !person.isEmpty())
        field(1) = company + person;

    // The amounts as the panel shows them, each closed by "-".
    const auto& totals = s.totals;
    if (options.Zei_flg == 1) {
        set_if(buffer.Field(QStringLiteral("Zei_4")), totals[0], totals[0] + u'-');
        set_if(buffer.Field(QStringLiteral("Zei_5")), totals[1], totals[1] + u'-');
        set_if(field(2), totals[2], totals[2] + u'-');
    } else {
        set_if(field(2), totals[0], totals[0] + u'-');
    }

    set_if(field(3), s.text1[11], Line_Breaks(s.text1[11]));
    set_if(field(4), s.text5[0], Line_Breaks(s.text5[0]));
    set_if(field(5), s.text5[1], Line_Breaks(s.text5[1]));
    field(6) = Period_Text(s, form.dates);
    if (form.invoice) {
        field(6) = Invoice_Period_Text(s);
        set_if(field(8), s.text2[4], QStringLiteral("〒") + s.text2[4]);
        set_if(field(7), s.text2[5], s.text2[5]);
        Write_Invoice_Lines(buffer, s, options);
    } else {
        set_if(field(7), s.text5[2], s.text5[2]);
        field(8) = Validity_Text(s, form.dates);
    }

    // The own company.
    const auto& u = s.user;
    set_if(buffer.Field(QStringLiteral("U_1")), u[0], Line_Breaks(u[0]));
    if (!u[1].isEmpty()) {
        buffer.Field(QStringLiteral("YUBIN")) = QStringLiteral("〒");
        buffer.Field(QStringLiteral("U_2")) = u[1];
    }
    set_if(buffer.Field(QStringLiteral("U_3")), u[2], Line_Breaks(u[2]));
    if (!u[3].isEmpty()) {
        buffer.Field(QStringLiteral("TEL")) = QStringLiteral("ＴＥＬ");
        buffer.Field(QStringLiteral("U_4")) = u[3];
    }
    if (!u[4].isEmpty()) {
        buffer.Field(QStringLiteral("FAX")) = QStringLiteral("ＦＡＸ");
        buffer.Field(QStringLiteral("U_5")) = u[4];
    }
}

void Write_Cover_Header(Page_Buffer& buffer, const Screen_Texts& s)
{
    buffer.Field(QStringLiteral("H_1")) = ob::rt::Trim(s.text1[1]);
    for (int i = 2; i <= 4; ++i)
        buffer.Field(QStringLiteral("H_") + QString::number(i)) = s.text1[size_t(i)];
}

} // namespace Reports
