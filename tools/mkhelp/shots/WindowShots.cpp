#include "WindowShots.h"

#include "Frame.h"
#include "FrameBindings.h"
#include "FrameDb.h"
#include "KKyaku1.h"
#include "KKyaku1Columns.h"
#include "MDIForm1.h"
#include "Main001.h"
#include "Main002.h"
#include "Main002Columns.h"
#include "PFont1.h"
#include "PrintDialogs.h"
#include "ProgramRoutines.h"
#include "ReportModule.h"
#include "Routines.h"
#include "StartForm.h"

#include "forms/Controls.h"
#include "forms/Form.h"
#include "grid/FlexGrid.h"
#include "forms/Prompter.h"
#include "forms/Units.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTabWidget>
#include <QThread>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace Window_Shots {

namespace {

// The sample estimate the pictures show: a bathroom renovation.
struct Sample_Line {
    const char16_t* name;
    const char16_t* spec;
    const char16_t* unit;
    const char* qty;
    const char* cost;
    const char* rate;
};
const Sample_Line Sample_Lines[] = {
    {u"仮設工事", u"養生・清掃", u"式", "1", "40000", "20"},
    {u"解体工事", u"既存浴室解体・処分", u"式", "1", "120000", "20"},
    {u"ユニットバス", u"1616サイズ", u"式", "1", "680000", "15"},
    {u"給排水設備工事", u"給水・給湯・排水", u"式", "1", "150000", "20"},
    {u"電気設備工事", u"換気扇・照明", u"式", "1", "60000", "20"},
    {u"内装工事", u"脱衣室　床・壁・天井", u"式", "1", "90000", "20"},
};
// The lines under the third one: its figures become their sums.
const int Sample_Parent_Row = 3;
const Sample_Line Sample_Lower_Lines[] = {
    {u"ユニットバス本体", u"1616サイズ", u"式", "1", "520000", "20"},
    {u"組立工事", u"", u"式", "1", "80000", "20"},
    {u"搬入・養生", u"", u"式", "1", "30000", "20"},
    {u"手すり", u"I型　600", u"本", "2", "25000", "20"},
};

// Types `text` into a cell as a user does: the cell's editor opened, the
// text put in as an input method commits it, then Enter.
void Type(ob::grid::FlexGrid& g, int r, int c, const QString& text)
{
    g.Select(r, c);
    g.EditCell();
    QWidget* e = g.Editor();
    if (!e)
        throw std::runtime_error(("no editor for the cell in column " + QString::number(c)).toStdString());
    QWidget* target = e;
    if (auto* cb = qobject_cast<QComboBox*>(e); cb && cb->isEditable())
        target = cb->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        line->clear();
        line->insert(text);
    }
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(e, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(e, &release);
    QApplication::processEvents();
}

class Tour {
public:
    explicit Tour(const Before_Shot& before) : m_before(before) {}

    std::vector<Shot> Run()
    {
        // Every question is answered with its default button; no file is chosen.
        ob::forms::ScriptedPrompter prompter;
        m_prompter = &prompter;
        // The program's own font, as its start gives it.
        struct Font_Back {
            QFont font = QApplication::font();
            ~Font_Back() { QApplication::setFont(font); }
        } fontBack;
        QApplication::setFont(ob::forms::makeFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
        // A text cursor that never blinks: a picture does not depend on the moment it is taken.
        struct Flash_Back {
            int time = QApplication::cursorFlashTime();
            ~Flash_Back() { QApplication::setCursorFlashTime(time); }
        } flashBack;
        QApplication::setCursorFlashTime(0);
        Frame::Bind_Program_Modules();
        Program_Routines::Register_All();
        Reports::Register_Modules();
        m_main = std::make_unique<MDIForm1>();
        if (!StartForm::Form_Load(*m_main))
            throw std::runtime_error("the program did not start");
        m_main->showNormal();
        m_main->setGeometry(0, 0, 1024, 720);
        Settle();
        Take(QStringLiteral("main.png"), QStringLiteral("MDIForm1"), m_main.get());
        Take(QStringLiteral("selem1.png"), QStringLiteral("SeleM1"), Frame_Of(Shown(QStringLiteral("SeleM1"))));

        // What the menus open before an estimate is.
        const struct {
            const char* file;
            const char* window;
            const char* item;
        } before[] = {
            {"user1.png", "User1", "mnuFUser"},         {"edittanni.png", "EditTanni", "mnuFTanni"},
            {"poption1.png", "POption1", "mnuFPOption"}, {"newmast1.png", "NewMast1", "mnuFNewMast"},
            {"chamast1.png", "ChaMast1", "mnuFChaMast"}, {"delmast1.png", "DelMast1", "mnuFDelMast"},
            {"color.png", "Color", "mnuOColor"},         {"ver.png", "Ver", "mnuHVer"},
        };
        for (const auto& c : before)
            Open(QString::fromLatin1(c.file), QString::fromLatin1(c.window), Item(c.item));

        // A new estimate from the list (shown again: a master dialog may
        // have put it away): the detail options first, then the header.
        if (!Shown(QStringLiteral("SeleM1"))) {
            Item("mnuFOpen_SeleM1")();
            Settle();
        }
        Open(QStringLiteral("moption1.png"), QStringLiteral("MOption1"),
             Click(Shown(QStringLiteral("SeleM1")), QStringLiteral("Command1(0)")), false, [](QWidget* dialog) {
                 for (QPushButton* b : dialog->findChildren<QPushButton*>())
                     if (b->text() == QStringLiteral("更　新"))
                         return b->click();
                 dialog->close();
             });
        Main001* header = Main001::Instance();
        if (!header)
            throw std::runtime_error("the new estimate's header did not open");
        // Drawn on the page the header opens on, once the sample is filled in.
        const int openingPage = header->SSTab1->currentIndex();
        Fill_Header(*header);
        Choose_Customer(*header);
        header->SSTab1->setCurrentIndex(openingPage);
        Activate(QStringLiteral("Main001"));
        Take(QStringLiteral("main001.png"), QStringLiteral("Main001"), Frame_Of(header));

        // The detail entry fills the client area: shown with the main window around it.
        m_main->Command2(1).click();
        Settle();
        if (!Shown(QStringLiteral("Main002")))
            throw std::runtime_error("the detail entry did not open");
        Type_Lines();
        Take(QStringLiteral("main002.png"), QStringLiteral("Main002"), m_main.get());
        const struct {
            const char* file;
            const char* window;
            const char* item;
        } detail[] = {
            {"sortkey.png", "Sort_Key", "mnuESKey"},
            {"dentaku.png", "Dentaku", "mnuTDentaku"},
            {"selework1.png", "SeleWork1", "ToolB_Yu"},
            {"main003.png", "Main003", "mnuOWork_All"},
        };
        for (const auto& c : detail) {
            Activate(QStringLiteral("Main002"));
            Open(QString::fromLatin1(c.file), QString::fromLatin1(c.window), Item(c.item));
        }

        // Back to the header (the lines are stored), the estimate amount a
        // round sum under the lines' total: the tables and the documents
        // show a discount.
        m_main->Command2(0).click();
        Settle();
        Set_Amount();
        Open(QStringLiteral("mitumori1.png"), QStringLiteral("Mitumori1"), Item("mnuOMitumori1"));
        Open(QStringLiteral("jikkou1.png"), QStringLiteral("Jikkou1"), Item("mnuOJikkou1"));
        Activate(QStringLiteral("Main001"));
        Open(QStringLiteral("soption1.png"), QStringLiteral("SOption1"), Item("mnuOWork_Other"));
        Take(QStringLiteral("main_amount.png"), QStringLiteral("MDIForm1"), m_main.get());

        // The document chooser and the print dialogs it opens.
        Open(QStringLiteral("pfont1.png"), QStringLiteral("PFont1"), Item("mnuFPrint"), true);
        PFont1* chooser = PFont1::Instance();
        if (!chooser)
            throw std::runtime_error("the document chooser did not open");
        // Its buttons 表　紙, 見積書, 請求書, 実行予算書 in order.
        const char* dialogs[] = {"Print01", "Print02", "Print04", "Print03"};
        for (int i = 0; i < 4; ++i) {
            const QString name = QString::fromLatin1(dialogs[i]);
            Open(name.toLower() + QStringLiteral(".png"), name, [chooser, i] {
                if (!chooser->Command1(i).isEnabled())
                    throw std::runtime_error("a document of the chooser is disabled");
                chooser->Command1(i).click();
            });
        }
        chooser->Unload();
        Settle();
        m_main->close();
        m_main.reset();
        FrameDb::Close();
        StartForm::Release_Instance();
        Routines::Clear();
        return std::move(m_shots);
    }

private:
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        // A print dialog names its printer once the spooler has answered.
        for (int waited = 0; Print_Dialogs::Looking_At_Printers() && waited < 10000; waited += 10) {
            QThread::msleep(10);
            QApplication::processEvents();
        }
    }

    // The header of the sample: its name, the person in charge and the customer.
    void Fill_Header(Main001& header)
    {
        header.Text1(11).setText(QStringLiteral("山田様邸　浴室改修工事"));
        header.Combo1->setEditText(QStringLiteral("見積　太郎"));
        header.SSTab1->setCurrentIndex(0);
        Settle();
    }

    // The customer of the sample: a new row of the customer master typed in,
    // its picture taken, then chosen for the header with "選　択".
    void Choose_Customer(Main001& header)
    {
        header.Command1(0).click();
        Settle();
        auto* master = qobject_cast<KKyaku1*>(Shown(QStringLiteral("KKyaku1")));
        if (!master)
            throw std::runtime_error("the customer master did not open");
        master->Command1(0).click();
        Settle();
        ob::grid::FlexGrid* g = master->Grid();
        const int row = g->Rows() - 1;
        using namespace KKyaku1Columns;
        const std::pair<int, const char16_t*> fields[] = {
            {Col_Kaisha, u"山田建設株式会社"}, {Col_Kokyaku, u"山田　一郎"}, {Col_Yuubin, u"100-0001"},
            {Col_Juusho, u"東京都千代田区千代田２－２"}, {Col_Denwa, u"03-1111-2222"}};
        for (const auto& [col, text] : fields)
            Type(*g, row, col, QString::fromUtf16(text));
        g->Select(row, Col_Kaisha);
        Take(QStringLiteral("kkyaku1.png"), QStringLiteral("KKyaku1"), Frame_Of(master));
        master->Command1(1).click();
        Settle();
        if (Shown(QStringLiteral("KKyaku1")))
            throw std::runtime_error("the customer master stayed open after 選　択");
    }

    // The sample's lines typed into the detail grid, column by column.
    void Type_Lines()
    {
        auto* detail = qobject_cast<Main002*>(Shown(QStringLiteral("Main002")));
        ob::grid::FlexGrid* g = detail ? detail->Grid() : nullptr;
        if (!g)
            throw std::runtime_error("the detail entry has no grid");
        using namespace Main002Columns::Sekisan;
        auto typeAll = [&](const auto& lines) {
            int row = 1;
            for (const Sample_Line& l : lines) {
                Type(*g, row, Col_Meishou, QString::fromUtf16(l.name));
                if (*l.spec)
                    Type(*g, row, Col_Kikaku, QString::fromUtf16(l.spec));
                Type(*g, row, Col_Tanni, QString::fromUtf16(l.unit));
                Type(*g, row, Col_Suuryou, QString::fromLatin1(l.qty));
                Type(*g, row, Col_Genka, QString::fromLatin1(l.cost));
                Type(*g, row, Col_Rieki_Ritu, QString::fromLatin1(l.rate));
                ++row;
            }
            g->Select(1, Col_Meishou);
            Settle();
        };
        typeAll(Sample_Lines);
        // Down into a line by a double-click on its row number, its lines
        // typed, and up again with "上位", which stores them.
        g->Select(Sample_Parent_Row, Col_ID);
        Q_EMIT g->DblClick();
        Settle();
        typeAll(Sample_Lower_Lines);
        m_main->Command2(2).click();
        Settle();
        // Its picture once stored, as the level shows when opened again.
        g->Select(Sample_Parent_Row, Col_ID);
        Q_EMIT g->DblClick();
        Settle();
        g->Select(1, Col_Meishou);
        Take(QStringLiteral("main002_level2.png"), QStringLiteral("Main002"), m_main.get());
        m_main->Command2(2).click();
        Settle();
        g->Select(1, Col_Meishou);
        Settle();
        Import_Sample();
    }

    // Lines read from a CSV file: the file chosen, its fields mapped, the
    // staging sheet under the detail entry, the lines moved (one of them
    // refused for a cost that is no number) and the sheet closed.
    void Import_Sample()
    {
        const QString path = QDir::current().filePath(QStringLiteral("追加明細.csv"));
        {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the sample CSV file");
            f.write(QStringLiteral("名称,規格,単位,数量,原価,備考\r\n"
                                   "洗面化粧台,W750,式,1,85000,\r\n"
                                   "水栓金具,シングルレバー,個,1,18000,\r\n"
                                   "タオル掛け,,本,2,一式,\r\n")
                        .toUtf8());
        }
        m_prompter->files.push_back(path);
        Item("mnuFRead2")();
        Settle();
        QWidget* dialog = Shown(QStringLiteral("GetCSV"));
        if (!dialog)
            throw std::runtime_error("the CSV mapping dialog did not open");
        const std::pair<int, const char16_t*> mapping[] = {
            {0, u"名称"}, {1, u"規格"}, {2, u"単位"}, {3, u"数量"}, {4, u"原価"}, {7, u"備考"}};
        for (const auto& [target, field] : mapping) {
            auto* box = dialog->findChild<QComboBox*>(QStringLiteral("Combo1(%1)").arg(target));
            const int at = box ? box->findText(QString::fromUtf16(field)) : -1;
            if (at < 0)
                throw std::runtime_error("the CSV mapping dialog offers no such field");
            box->setCurrentIndex(at);
        }
        if (auto* skip = dialog->findChild<QCheckBox*>(QStringLiteral("Check1")))
            skip->setChecked(true);
        Take(QStringLiteral("getcsv.png"), QStringLiteral("GetCSV"), dialog);
        Click(dialog, QStringLiteral("Command1(0)"))();
        Settle();
        QWidget* sheet = Shown(QStringLiteral("Work2"));
        ob::grid::FlexGrid* staged = sheet ? sheet->findChild<ob::grid::FlexGrid*>() : nullptr;
        if (!staged)
            throw std::runtime_error("the CSV staging sheet did not open");
        staged->Select(1, 1, 3, staged->Cols() - 1);
        Settle();
        Take(QStringLiteral("work2.png"), QStringLiteral("Work2"), m_main.get());
        Click(sheet, QStringLiteral("Command1(0)"))();
        Settle();
        Take(QStringLiteral("work2_moved.png"), QStringLiteral("Work2"), m_main.get());
        Click(sheet, QStringLiteral("Command1(1)"))();
        Settle();
    }

    // The estimate amount: the lines' total rounded down to ten thousand yen
    // (ten thousand under it when it is round), entered as a user does.
    void Set_Amount()
    {
        QString total = m_main->StatusBar1->PanelText(2);
        total.remove(u',').remove(u'¥').remove(u'\\');
        bool ok = false;
        const qlonglong sum = total.toLongLong(&ok);
        if (!ok || sum <= 10000)
            throw std::runtime_error(("no total of the lines: " + m_main->StatusBar1->PanelText(2)).toStdString());
        qlonglong amount = sum / 10000 * 10000;
        if (amount == sum)
            amount -= 10000;
        auto* box = m_main->findChild<QLineEdit*>(QStringLiteral("Text1(0)"));
        if (!box)
            throw std::runtime_error("no estimate amount box");
        box->setText(QString::number(amount));
        Q_EMIT box->returnPressed();
        Settle();
    }

    static QWidget* Shown(const QString& name)
    {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == name && w->isVisible() && qobject_cast<ob::forms::Form*>(w))
                return w;
        return nullptr;
    }

    // A child window with its frame and title bar; a dialog as it is.
    static QWidget* Frame_Of(QWidget* form)
    {
        auto* f = qobject_cast<ob::forms::Form*>(form);
        return f && f->MdiWindow() ? static_cast<QWidget*>(f->MdiWindow()) : form;
    }

    void Take(const QString& file, const QString& window, QWidget* w)
    {
        if (!w)
            throw std::runtime_error(("no window " + window + " for " + file).toStdString());
        Settle();
        if (m_before)
            m_before(file, w);
        Settle();
        QString title = w->windowTitle();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->widget())
            title = sub->widget()->windowTitle();
        m_shots.push_back({file, window, title, w->grab().toImage()});
    }

    std::function<void()> Item(const char* name)
    {
        return [this, name] {
            QAction* a = m_main->Item(QString::fromLatin1(name));
            if (!a || !a->isEnabled())
                throw std::runtime_error(std::string("menu item not usable: ") + name);
            a->trigger();
        };
    }

    static std::function<void()> Click(QWidget* window, const QString& button)
    {
        return [window, button] {
            auto* b = window ? window->findChild<QPushButton*>(button) : nullptr;
            if (!b || !b->isEnabled())
                throw std::runtime_error(("button not usable: " + button).toStdString());
            b->click();
        };
    }

    void Activate(const QString& name)
    {
        auto* form = qobject_cast<ob::forms::Form*>(Shown(name));
        if (!form || !form->MdiWindow())
            throw std::runtime_error(("not open: " + name).toStdString());
        m_main->mdiArea()->setActiveSubWindow(form->MdiWindow());
        Settle();
    }

    // Runs `open` and takes the picture of the window `name` it brings up: a
    // modal one while it is up, then closed (or answered by `answer`), else
    // the one shown once `open` returned, then unloaded unless it is to stay.
    void Open(const QString& file, const QString& name, const std::function<void()>& open, bool stay = false,
              const std::function<void(QWidget*)>& answer = {})
    {
        bool seen = false;
        QString failure;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            if (dialog->objectName() == name && !seen) {
                seen = true;
                try {
                    Take(file, name, dialog);
                } catch (const std::exception& e) {
                    failure = QString::fromUtf8(e.what());
                }
                if (answer)
                    answer(dialog);
                else
                    dialog->close();
                return;
            }
            dialog->close();
        });
        poll.start();
        open();
        poll.stop();
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        if (seen)
            return;
        Settle();
        QWidget* shown = Shown(name);
        if (!shown)
            throw std::runtime_error((name + " did not open").toStdString());
        Take(file, name, Frame_Of(shown));
        if (auto* form = qobject_cast<ob::forms::Form*>(shown); form && !stay)
            form->Unload();
        Settle();
    }

    Before_Shot m_before;
    ob::forms::ScriptedPrompter* m_prompter = nullptr;
    std::unique_ptr<MDIForm1> m_main;
    std::vector<Shot> m_shots;
};

} // namespace

std::vector<Shot> Take_All(const Before_Shot& before)
{
    return Tour(before).Run();
}

} // namespace Window_Shots
