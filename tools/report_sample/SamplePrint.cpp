/*
 * Prints a sample estimate through the program's print run, into a PDF file or onto a queue.
 * Run_Steps keeps the order for both: load the settings, hand over the print data, open the
 * printer, call one entry for each module, close. The settings come first because Take_Print_Data
 * copies Declare1::Tax_Rate. The two ways differ in how the printer is chosen, and the data, the
 * PDF file chooser and Chosen_Printer are state shared by the whole process, so runs must not
 * overlap.
 */
#include "SamplePrint.h"

#include "Declare1.h"
#include "Keisan_Goukei.h"
#include "Modu1.h"
#include "PrintRun.h"
#include "ReportModules.h"
#include "spooler/PrintJob.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace Report_Sample {

namespace {

// The texts of a header file over the sample's.
void Replace(Print_Run::Print_Data& d, const QMap<QString, QString>& texts)
{
    // Each key points at the field it overwrites. "tax" is not among them, because it becomes a
    // flag and not a text; Take_Print_Data reads it itself.
    const std::pair<const char*, QString*> targets[] = {
        {"company", &d.User_Data[0]},        {"postcode", &d.User_Data[1]},       {"address", &d.User_Data[2]},
        {"tel", &d.User_Data[3]},            {"fax", &d.User_Data[4]},            {"logo", &d.User_Data[6]},
        {"bank1", &d.Kouza1},                {"bank2", &d.Kouza2},                {"bank3", &d.Kouza3},
        {"invoice_no", &d.Invoice_No},       {"customer_company", &d.Main001_Text2[1]},
        {"customer_name", &d.Main001_Text2[3]}, {"construction", &d.Main001_Text1[11]},
        {"site", &d.Main001_Text5[0]},       {"outline", &d.Main001_Text5[1]}, {"payment", &d.Main001_Text5[2]},
        {"customer_postcode", &d.Main001_Text2[4]}, {"customer_address", &d.Main001_Text2[5]}};
    for (const auto& [key, target] : targets) {
        const auto it = texts.find(QString::fromLatin1(key));
        if (it != texts.end())
            *target = *it;
    }
}

} // namespace

void Load_Settings(const QString& dataFolder)
{
    // The settings files are read (and made when missing) in the current
    // folder: a folder that cannot be entered leaves the defaults.
    const QString current = QDir::currentPath();
    if (!QDir::setCurrent(dataFolder))
        return;
    Declare1::Load_Option_RTN();
    // Going back keeps relative paths, such as that of the PDF file, relative to the caller's
    // folder.
    QDir::setCurrent(current);
}

void Take_Print_Data(const Estimate& e, int32_t kaipage, int16_t zero)
{
    Print_Run::Print_Data d;
    d.Document = QStringLiteral("Print02");
    d.Main001_Text1[1] = e.header.estimateNo;
    d.Main001_Text1[2] = e.header.eraYear;
    d.Main001_Text1[3] = e.header.month;
    d.Main001_Text1[4] = e.header.day;
    // The box text stays as it is when Yen_Amount cannot read it; otherwise the first three of the
    // five box texts take the places of the totals.
    d.Totals[0] = e.amountBox;
    // The cover and the header page: an addressee, the tax and a company.
    if (const std::optional<ob::rt::Money> amount = Modu1::Yen_Amount(e.amountBox)) {
        const std::array<QString, 5> boxes = Keisan::Goukei_Box_Texts(*amount);
        d.Totals[0] = boxes[0];
        d.Totals[1] = boxes[1];
        d.Totals[2] = boxes[2];
    }
    d.Main001_Text2[1] = QStringLiteral("見本不動産；営業部");
    d.Main001_Text2[3] = QStringLiteral("見本　一郎");
    d.Main001_Text1[11] = QStringLiteral("見本邸　改修工事");
    d.Main001_Text5[0] = QStringLiteral("見本市見本町１－２－３");
    d.Main001_Text5[1] = QStringLiteral("内装・水回り改修");
    d.Main001_Text5[2] = QStringLiteral("完成時一括");
    d.Main001_Text5[3] = QStringLiteral("7");
    d.Main001_Text5[4] = QStringLiteral("5");
    d.Main001_Text5[5] = QStringLiteral("1");
    d.Main001_Text5[6] = QStringLiteral("7");
    d.Main001_Text5[7] = QStringLiteral("6");
    d.Main001_Text5[8] = QStringLiteral("30");
    d.Main001_Text1[5] = QStringLiteral("7");
    d.Main001_Text1[6] = QStringLiteral("5");
    d.Main001_Text1[7] = QStringLiteral("31");
    // Slot 6 is the logo's file name, empty unless the estimate's replaced texts name one.
    d.User_Data = {QStringLiteral("見本建設株式会社"), QStringLiteral("100-0001"), QStringLiteral("見本市中央１－１"),
                   QStringLiteral("03-0000-0000"), QStringLiteral("03-0000-0001"), QString(), QString()};
    // The invoices: the print date, the rate, the bank lines, the registration number, the customer's address.
    d.Print_Date = {QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("10")};
    d.Tax_Rate = Declare1::Tax_Rate;
    d.Kouza1 = QStringLiteral("見本銀行　本店　普通");
    d.Kouza2 = QStringLiteral("1234567");
    d.Kouza3 = QStringLiteral("ミホンケンセツ（カ");
    d.Invoice_No = QStringLiteral("T1234567890123");
    d.Main001_Text2[4] = QStringLiteral("100-0002");
    d.Main001_Text2[5] = QStringLiteral("見本市南町２－２");
    // This has to follow the sample texts above, which would otherwise overwrite the replacements.
    Replace(d, e.replaced);
    d.Kaisha_Keishou = 1;
    d.Kokyaku_Keishou = 3;
    // A missing "tax" counts as "1"; a text other than "1" gives 0.
    d.Zei_flg = e.replaced.value(QStringLiteral("tax"), QStringLiteral("1")) == QLatin1String("1") ? 1 : 0;
    d.Font_flg = QStringLiteral("G00");
    d.Font_Style = QStringLiteral("0");
    d.POption_Data = {QStringLiteral("0"), QStringLiteral("0")};
    d.Kaipage_flg = kaipage;
    d.Zero_flg = zero;
    d.Table = e.cells;
    Print_Run::Set_Data(d);
}

void Open_Pdf_Run(const QString& pdf)
{
    // An old file is removed so that the check in Run_To_Pdf cannot take it for the result of this
    // run.
    QFile::remove(pdf);
    // The chooser stays installed after this function returns, so it holds its own copy of the
    // path.
    ob::spooler::SetPdfFileChooser([pdf](const QString&) { return pdf; });
    Print_Run::Open(QStringLiteral("print"), nullptr);
}

namespace {

using Entry = std::function<bool(std::size_t, QString&, int16_t&, int32_t&)>;

// One print command: `open` opens the run's printer, `entry` is called for
// each step with the run's one page counter. False when an entry answered
// False; a printer that cannot end the job raises.
bool Run_Steps(const Estimate& e, const QString& dataFolder, const std::function<void()>& open, std::size_t steps,
               const Entry& entry)
{
    Load_Settings(dataFolder);
    Take_Print_Data(e);
    open();
    bool ok = true;
    int32_t pageNo = 1;
    for (std::size_t i = 0; i < steps; ++i) {
        // The entries take these by reference and may change them, so each step starts with new
        // ones; only pageNo carries over.
        QString mode = QStringLiteral("print");
        int16_t reserved = 0;
        // The entry stands before "&& ok" so that it is called even after an earlier one answered
        // False. Answers of true, false, true run all three modules and return false.
        ok = entry(i, mode, reserved, pageNo) && ok;
    }
    Print_Run::Close();
    return ok;
}

bool Run_To_Pdf(const Estimate& e, const QString& dataFolder, const QString& pdf, std::size_t steps,
                const Entry& entry)
{
    // The file is looked for only after Run_Steps has closed the run, and only if no entry
    // answered False.
    return Run_Steps(e, dataFolder, [&] { Open_Pdf_Run(pdf); }, steps, entry) && QFile::exists(pdf);
}

Entry By_Name(const QStringList& modules)
{
    // The modules are registered before the first lookup by name. The returned entry keeps its own
    // copy of the list, so it does not depend on the caller's.
    Reports::Register_Modules();
    return [modules](std::size_t i, QString& mode, int16_t& reserved, int32_t& pageNo) {
        return Report_Modules::Call(modules[qsizetype(i)], nullptr, mode, reserved, pageNo);
    };
}

} // namespace

bool Print_To_Pdf(const Estimate& e, const QString& dataFolder, const QString& pdf,
                  const std::vector<Reports::Report_Module*>& modules)
{
    return Run_To_Pdf(e, dataFolder, pdf, modules.size(),
                      [&](std::size_t i, QString& mode, int16_t& reserved, int32_t& pageNo) {
                          Reports::Run_Host host = Reports::Program_Host();
                          return modules[i]->Print_Main_RTN(host, mode, reserved, pageNo);
                      });
}

bool Print_To_Pdf(const Estimate& e, const QString& dataFolder, const QString& pdf, const QStringList& modules)
{
    return Run_To_Pdf(e, dataFolder, pdf, std::size_t(modules.size()), By_Name(modules));
}

bool Print_To_Printer(const Estimate& e, const QString& dataFolder, const QString& queue, const QStringList& modules)
{
    // Keeps the current printer choice and puts it back on leaving the function, also when opening
    // or closing the printer raises. It must be created before the assignment below, or it would
    // keep the replacement instead.
    struct Chosen {
        std::function<QString()> kept = Print_Run::Chosen_Printer;
        ~Chosen() { Print_Run::Chosen_Printer = kept; }
    } chosen;
    Print_Run::Chosen_Printer = [queue] { return queue; };
    return Run_Steps(e, dataFolder, [] { Print_Run::Open(QStringLiteral("print"), nullptr); },
                     std::size_t(modules.size()), By_Name(modules));
}

} // namespace Report_Sample
