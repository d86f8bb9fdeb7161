// The report module: its entry (Print_Main_RTN) and driver
// (Print_Report_RTN) once for every report of the program. A module is this
// class with a configuration of its own (template files, data frame, page
// shape, field map, gather rule, preview label); PMA4Tate1.cpp and
// PUA4Tate1.cpp are two of them.
//
// The driver loads the template, lays it out once per load and then, page
// by page, clears the page buffer, gathers, fills and sends the report to
// the run's printer or preview. After the 101st page of one load, while
// rows remain, it answers "continue" and the entry calls it again: a fresh
// load, the numbering running on. A failure is shown as "エラーコード：" and
// the code (the control's last error, else the run-time error), three blanks
// and the text, titled with the program's folder; the print run's preview and
// printer are then taken down (the printer's job abandoned, so nothing of
// the run prints) and the driver answers "false".
#pragma once

#include "ReportBlock.h"
#include "ReportGather.h"
#include "ReportLayout.h"
#include "ReportPage.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace kt::control {
class CVORIVE30Ctrl;
class CWRReport;
} // namespace kt::control

namespace Reports {

// What a module uses of the report control's own members. The program's
// control answers through Control_Members; a test may put another between.
class Report_Control {
public:
    virtual ~Report_Control() = default;
    virtual std::shared_ptr<kt::control::CWRReport> LoadReport(const QString& path) = 0;
    virtual int32_t LastError() = 0;
    virtual QString LastErrorText() = 0;
    virtual void ClearLastError() = 0;
};

class Control_Members final : public Report_Control {
public:
    explicit Control_Members(kt::control::CVORIVE30Ctrl& control) : m_control(control) {}
    std::shared_ptr<kt::control::CWRReport> LoadReport(const QString& path) override;
    int32_t LastError() override;
    QString LastErrorText() override;
    void ClearLastError() override;

private:
    kt::control::CVORIVE30Ctrl& m_control;
};

// What a module needs around it: the report control, the print run's page
// output, progress and failure path, and the data the print command took.
// Program_Host() gives the program's; a test puts its own in.
struct Run_Host {
    Report_Control* control = nullptr;
    // One page: in mode "view" added to the run's preview under `label`,
    // otherwise printed through the run's printer.
    std::function<void(const QString& mode, const std::shared_ptr<kt::control::CWRReport>& report,
                       const QString& label)>
        sendPage;
    std::function<void(int)> progress;   // PProgress.ProgressBar1, mode "print" only
    std::function<void()> yield;         // lets pending window events run
    std::function<void()> noData;        // "出力データが有りません"
    // The failure path of the print run: the message, the run taken down.
    std::function<void(const std::exception_ptr&)> failure;
    QString dataPath;                    // the data folder, ending in "/"
    Print_Settings settings;
    Report_Source source;
    int32_t kaipage = 0;                 // page-break code (detail modules)
    int16_t zeroCode = 0;                // zero-suppression code of the dialog
    QString Waku_Color;                  // frame colour of the layout: "青" or "黒"
    int32_t Kaisha_Keishou = 0;          // the honorifics and the tax option of the blocks
    int32_t Kokyaku_Keishou = 0;
    int32_t Zei_flg = 0;
    // The full path of the profile's logo; empty when no such file is found.
    std::function<QString(const QString& name)> logoFile;
    std::function<void()> logoMissing;   // "画像ファイルが見つかりません。", once per print command
    QString zeroFlags;                   // the execution budget's three zero flags: "111"
    // A text the fill shortened to the rows its box holds: where it stands
    // ("2 ページ 5 行目：名称", "表紙：工事場所").
    std::function<void(const QString& place)> shortened;
};

// The program's control (or the one Set_Report_Control put in its place),
// the print run of Print_Run and the data of its current command.
Run_Host Program_Host();
// Puts another control between the modules and the program's (nullptr: the
// program's own again). Not owned.
void Set_Report_Control(Report_Control* control);

// Registers the entries of the modules with the print dialogs' table.
void Register_Modules();

struct Module_Config {
    QString name;              // "PMA4Tate1"
    QString templateFile;      // "A4TateM1.v30"
    QString eraTemplateFile;   // loaded for the era years 21 to 31: "QA4TateM1.v30"
    // A module printed in two frame colours: the pair of the blue frame,
    // taken when the frame colour is "青"; the pair above is the black one.
    QString blueTemplateFile;       // "A4CYoko1.v30"
    QString blueEraTemplateFile;    // "QA4CYoko1.v30"
    QString frameName;         // the data frame on layer 2: "L2F01"
    QString labelPrefix;       // preview label before the page number: "明細 P "
    Page_Shape shape;
    QStringList layoutSkips;   // data objects that keep the template's font: "H_2"
    std::shared_ptr<const Gather_Rule> gather;
    int pagesPerLoad = 101;
    bool writesBackPageNo = false;   // the entry hands the next page number back
    // The continuous form's breakdown: a run that fails in a later load
    // still hands back the number after the last page it sent.
    bool writesBackAfterLaterFailure = false;
    // A module of one page and no rows (the covers): no data test, no page
    // number, no "continue"; its page is `blockPage` on the module's template.
    bool onePage = false;
    // The block of the cover or of the header page, and the page it is on.
    Block_Form block;
    std::shared_ptr<const Block_Page> blockPage;
    // A header page: a second template per load, laid out and filled as
    // `blockPage` says, sent once per run when the run starts at page 1 or
    // below; that page then holds the gather's header lines and the block.
    QString headerTemplateFile;      // "A4MTateM1.v30"
    QString headerEraTemplateFile;   // "QA4MTateM1.v30"
    Layout_Options layout;           // the printed form and the unit of the template
    std::vector<int> progressAfterLoad;   // progress steps once the template is loaded: 70, 80
    bool zeroByFlags = false;        // the zero rule from the three flags, not the estimate's code
    // The breakdown kinds: the header page at the start of every run
    // whatever its first page number, and not counted in a load's pages.
    bool headerEveryRun = false;
    bool headerCounted = true;
    // The invoices: the template set chosen by the era year of the print
    // date, and that date in "H_4" … "H_6" of every page in place of the
    // estimate's date.
    bool printDated = false;
};

// A configuration from the module's own texts and switches and its field
// map: the page shape follows the map and the lines of a page, and
// make_gather builds the gather rule from the same map and lines.
Module_Config Config_Of(Module_Config own, const Field_Map& map, int lines,
                        const std::function<std::shared_ptr<const Gather_Rule>(Field_Map, int)>& make_gather);

class Report_Module {
public:
    explicit Report_Module(Module_Config config);

    const Module_Config& Config() const { return m_config; }

    // The entry. False when the table holds no row ("出力データが有りません",
    // titled "注意") or the run failed; on success a module that writes
    // back leaves the number of the page after its last in `pageNo` (with
    // `writesBackAfterLaterFailure` also after a failure in a later load).
    bool Print_Main_RTN(Run_Host& host, const QString& mode, int16_t& reserved, int32_t& pageNo);

    // One driver call: "start" or "continue" in, "continue", "" or "false" out.
    void Print_Report_RTN(Run_Host& host, int16_t& reserved, QString& state);

    // The template the header's era year and the layout's frame colour choose.
    QString Template_File(const QString& eraYear, const QString& frameColour = QString()) const;
    // The header page's template the era year chooses.
    QString Header_Template_File(const QString& eraYear) const;
    // The objects the layout gives the print font: the body's objects less the skips.
    QStringList Font_Objects() const;
    // The objects of the body pages: the buffer order less a header page's block.
    const QStringList& Body_Objects() const { return m_bodyNames; }

    // Module state, kept between runs as the module's variables are.
    Run_State run;
    Page_Buffer Page_Buf;
    QString Print_Mode;
    QString Frame_Name;

private:
    // `sent`: the pages this load has sent before its body pages.
    void Run_Pages(Run_Host& host, QString& state, int32_t sent);
    std::shared_ptr<kt::control::CWRReport> Load(Run_Host& host, const QString& file);
    // In mode "print" the progress bar to `value`; then pending events run.
    void Progress_Step(Run_Host& host, int value) const;
    // The era year that chooses the template set.
    QString Era_Year(const Run_Host& host) const;
    // The invoices' print date over the gathered page's "H_4" … "H_6".
    void Stamp_Print_Date(const Run_Host& host);
    // The layouts of a load, the header page when due, the body pages.
    void Run_Loads_Pages(Run_Host& host, QString& state);
    // The cover: gather, layout and fill of the one page, then out.
    void Run_One_Page(Run_Host& host);
    // The header page: its lines and the block, its fill, then out.
    void Run_Header_Page(Run_Host& host);
    // The block's data and the logo it shows (a missing file warned once).
    Block_Options Options_Of(const Run_Host& host) const;
    QString Logo_Path(Run_Host& host, const QString& name) const;
    // Tells the host where the texts the fill of page `page` shortened stand.
    void Tell_Shortened(Run_Host& host, const std::vector<Shortened_Text>& shortened, int32_t page,
                        const QString& label) const;

    Module_Config m_config;
    QStringList m_bodyNames;
    Page_Fill m_bodyFill;   // the body page's objects, looked up once a load
    std::shared_ptr<kt::control::CWRReport> WR_Report;
    std::shared_ptr<kt::control::CWRReport> WR_Report_Midashi;
    bool m_headerDue = false;   // this run sends its header page
    Text_Fit m_bodyFit;         // the body objects' own sizes, for the load of WR_Report
};

// What a module unit gives: its configuration, made by Make on first use,
// and the module with its state, made with that configuration.
template <Module_Config (*Make)()>
struct Module_Unit {
    static const Module_Config& Config()
    {
        static const Module_Config config = Make();
        return config;
    }
    static Report_Module& Module()
    {
        static Report_Module module(Config());
        return module;
    }
};

} // namespace Reports
