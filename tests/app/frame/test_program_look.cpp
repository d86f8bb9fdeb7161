// The program's own window icon in every child window's title bar, and
// disabled texts that read on their ground, checked on what they draw.
#include "FrameTestSupport.h"

#include "MOption1.h"
#include "ProgramLook.h"

#include "forms/Controls.h"

#include <QCheckBox>
#include <QImage>
#include <QMdiSubWindow>
#include <QStyle>

using namespace frametest;

namespace {

class ProgramLookTest : public FrameTest {};

// The darkest and the commonest colour of an image: its text and its ground.
std::pair<QColor, QColor> InkAndGround(const QImage& image)
{
    QHash<QRgb, int> counts;
    QColor ink = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            ++counts[c.rgb()];
            if (c.lightnessF() < ink.lightnessF())
                ink = c;
        }
    QRgb ground = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), ground = it.key();
    return {ink, QColor(ground)};
}

} // namespace

TEST_F(ProgramLookTest, ChildWindowsShowTheProgramsIconNotQtsLogo)
{
    ob::forms::ScriptedPrompter prompter;
    MDIForm1& m = Start();
    std::vector<std::unique_ptr<ob::forms::Form>> forms;
    OpenChild(m, QStringLiteral("Main001"), forms);
    QMdiSubWindow* sub = forms.back()->MdiWindow();
    ASSERT_NE(sub, nullptr);
    const QIcon icon = sub->windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QImage shown = icon.pixmap(32, 32).toImage();
    const QImage ours = ProgramLook::Program_Icon().pixmap(32, 32).toImage();
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), ours.convertToFormat(QImage::Format_ARGB32));
    const QImage logo = sub->style()->standardIcon(QStyle::SP_TitleBarMenuButton).pixmap(32, 32).toImage();
    EXPECT_NE(shown.convertToFormat(QImage::Format_ARGB32), logo.convertToFormat(QImage::Format_ARGB32));
    EXPECT_FALSE(m.windowIcon().isNull());
}

TEST_F(ProgramLookTest, DisabledOptionOfTheOptionsDialogReads)
{
    ob::forms::ScriptedPrompter prompter;
    Start();
    MOption1 dialog;
    dialog.Load();
    dialog.show();
    QCheckBox& option = dialog.Check7(1);
    option.setEnabled(false);
    ASSERT_EQ(option.text(), QStringLiteral("自動入力：原価＝仕入原価"));
    // The caption's part of the box, right of the check mark.
    const QImage drawn = option.grab().toImage();
    const int mark = option.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &option) + 6;
    const auto [ink, ground] = InkAndGround(drawn.copy(mark, 0, drawn.width() - mark, drawn.height()));
    EXPECT_GE(ob::forms::contrast(ink, ground), 4.5) << ink.name().toStdString() << " on " << ground.name().toStdString();
    EXPECT_EQ(prompter.unexpected, 0);
}
