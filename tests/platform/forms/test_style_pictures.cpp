// The pictures the application's style gives in place of Fusion's own reads:
// the same icons and group box frames, and no image-format plug-in loaded to
// make the main window's parts.
#include "forms/Controls.h"
#include "forms/StylePictures.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace ob::forms;

namespace {

const QStyle::StandardPixmap Served[] = {QStyle::SP_ToolBarHorizontalExtensionButton,
                                         QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_TitleBarMaxButton};

QImage Comparable(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

std::unique_ptr<QStyle> Fusion()
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    return fusion;
}

// The libraries of image-format plug-ins mapped into this process.
std::string Image_Plugins_Loaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return "(maps unreadable)";
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            found << QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
    found.removeDuplicates();
    return found.join(QStringLiteral(", ")).toStdString();
}

} // namespace

// Every icon given is Fusion's own at every size, mode and state a button
// may ask for, on an ordinary screen and a high-density one; one Fusion does not make from its pictures is left to it.
TEST(StylePictures, IconsAreFusionsOwnAtEverySize)
{
    const auto fusion = Fusion();
    ASSERT_TRUE(fusion);
    for (QStyle::StandardPixmap which : Served) {
        SCOPED_TRACE(int(which));
        const QIcon plain = Plain_Standard_Icon(which, Qt::LeftToRight);
        const QIcon own = fusion->standardIcon(which);
        ASSERT_FALSE(plain.isNull());
        EXPECT_EQ(plain.availableSizes(), own.availableSizes());
        for (qreal ratio : {1.0, 2.0})
            for (int size : {5, 8, 10, 12, 16, 20, 24, 32, 48, 64})
                for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
                    for (QIcon::State state : {QIcon::Off, QIcon::On}) {
                        SCOPED_TRACE(size);
                        const QSize asked(size, size);
                        EXPECT_EQ(Comparable(plain.pixmap(asked, ratio, mode, state)),
                                  Comparable(own.pixmap(asked, ratio, mode, state)))
                            << "ratio " << ratio << " mode " << int(mode) << " state " << int(state);
                    }
    }
    EXPECT_TRUE(Plain_Standard_Icon(QStyle::SP_ToolBarHorizontalExtensionButton, Qt::RightToLeft).isNull());
    EXPECT_TRUE(Plain_Standard_Icon(QStyle::SP_DialogOkButton, Qt::LeftToRight).isNull());
}

// A group box drawn by the application's style looks as Fusion draws it:
// with and without a title, checkable or not, flat or not.
TEST(StylePictures, GroupBoxesLookAsFusionDrawsThem)
{
    Install_Focus_Mark();
    const auto* installed = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_TRUE(installed);
    ASSERT_EQ(installed->baseStyle()->name().toLower().toStdString(), "fusion");
    const auto fusion = Fusion();
    struct Case { const char* title; bool checkable; bool flat; QSize size; };
    const Case cases[] = {{"見積条件", false, false, {220, 120}}, {"", false, false, {160, 90}},
                          {"", true, false, {160, 90}},        {"明細", true, false, {300, 60}},
                          {"枠", false, true, {200, 100}},     {"", false, false, {30, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QGroupBox box(QString::fromUtf8(c.title));
        box.setCheckable(c.checkable);
        box.setFlat(c.flat);
        box.resize(c.size);
        const QImage ours = box.grab().toImage();
        box.setStyle(fusion.get());
        const QImage own = box.grab().toImage();
        box.setStyle(nullptr);
        EXPECT_EQ(ours, own);
    }
}

// The main window's tool bar, menu bar, a window in its client area and a
// group box painted load no image-format plug-in. Run in a process of its
// own, where nothing has read a picture yet.
TEST(StylePictures, TheMainWindowsPartsLoadNoImagePlugin)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OB_STYLE_PICTURES_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=StylePicturesChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

TEST(StylePicturesChild, MainWindowParts)
{
    if (qEnvironmentVariableIsEmpty("OB_STYLE_PICTURES_CHILD"))
        GTEST_SKIP() << "run by TheMainWindowsPartsLoadNoImagePlugin in a process of its own";
    ASSERT_EQ(Image_Plugins_Loaded(), "") << "loaded before the test began";
    // The program gives its windows an icon of its own, drawn (else a window
    // in the client area asks the style for Qt's logo).
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGreen);
    QApplication::setWindowIcon(QIcon(icon));
    Install_Focus_Mark();
    QMainWindow window;
    window.addToolBar(QStringLiteral("ツール"))->addAction(QStringLiteral("開く"));
    window.menuBar()->addMenu(QStringLiteral("ファイル"))->addAction(QStringLiteral("終了"));
    auto* area = new QMdiArea;
    window.setCentralWidget(area);
    auto* box = new QGroupBox(QStringLiteral("見積"));
    area->addSubWindow(box)->show();
    window.resize(600, 400);
    window.show();
    QApplication::processEvents();
    EXPECT_FALSE(window.grab().isNull());
    EXPECT_EQ(Image_Plugins_Loaded(), "");
}
