/*
 * Ties check boxes together through Qt's toggled signal, so a rule runs on every change of state,
 * whoever made it. The handlers keep a reference to the group or a pointer to the partner box, so
 * both must outlive the connections.
 */
#include "Print_Checks.h"

#include "Declare1.h"

#include "forms/Controls.h"
#include "forms/EventGuard.h"

namespace Print_Checks {

void One_Or_None(ob::forms::ControlArray<QCheckBox>& group, const QString& form)
{
    group.ForEach([&](int i, QCheckBox& box) {
        QObject::connect(&box, &QCheckBox::toggled, &box,
                         ob::forms::guardedSlot(form, QStringLiteral("Check_Click"), [&group, i](bool on) {
                             if (!on)
                                 return;
                             // Unticking a ticked box emits toggled(false), which returns at once
                             // above, so the chain ends after one level.
                             group.ForEach([&](int j, QCheckBox& other) {
                                 if (j != i)
                                     other.setChecked(false);
                             });
                         }));
    });
}

void Opposite_Pair(ob::forms::ControlArray<QCheckBox>& group, int first, int second, const QString& form)
{
    // One connection for each direction. The echo dies out because setChecked emits nothing when
    // the state already matches. The starting states are not aligned here.
    for (const auto& [i, j] : {std::pair{first, second}, std::pair{second, first}}) {
        QCheckBox* self = &group(i);
        QCheckBox* other = &group(j);
        QObject::connect(self, &QCheckBox::toggled, self,
                         ob::forms::guardedSlot(form, QStringLiteral("Check_Click"),
                                                [other](bool on) { other->setChecked(!on); }));
    }
}

int First_Ticked(const ob::forms::ControlArray<QCheckBox>& group)
{
    // Indexes may have gaps, hence the Exists test before a box is touched.
    for (int i = group.LBound(); i <= group.UBound(); ++i)
        if (group.Exists(i) && group(i).isChecked())
            return i;
    return -1;
}

void Apply_Back_Color(const std::vector<QWidget*>& widgets)
{
    if (Declare1::Color_No == QLatin1String("4"))
        return;
    for (QWidget* w : widgets)
        ob::forms::SetBackColor(w, QColor(156, 206, 206));
}

} // namespace Print_Checks
