/*
 * Builds the field map parts that estimate and invoice bodies share and derives the page shape
 * from a map. The order of the fields matters beyond the map itself, since Shape_Of copies it and
 * the page buffer and its fill follow it.
 */
#include "ReportShapes.h"

#include "EstimateModules.h"

namespace Reports {

std::vector<Header_Field> Estimate_Header()
{
    return {{QStringLiteral("H_1"), Header_Kind::Estimate_No}, {QStringLiteral("H_2"), Header_Kind::Title},
            {QStringLiteral("H_3"), Header_Kind::Page_No},     {QStringLiteral("H_4"), Header_Kind::Era_Year},
            {QStringLiteral("H_5"), Header_Kind::Month},       {QStringLiteral("H_6"), Header_Kind::Day}};
}

std::vector<Line_Field> Estimate_Line(Spec_Field spec)
{
    std::vector<Line_Field> fields{{QStringLiteral("N_"), Field_Kind::Item_No, Col_Kaisou},
                                   {QStringLiteral("M_"), Field_Kind::Text, Col_Name}};
    // A left-out field adds no family at all, so the page shape has none either and the fill never
    // looks for "K_" objects in the template.
    if (spec != Spec_Field::Left_Out)
        fields.push_back({QStringLiteral("K_"),
                          spec == Spec_Field::Shown ? Field_Kind::Text : Field_Kind::Text_Unless_Heading, Col_Spec});
    fields.insert(fields.end(), {{QStringLiteral("T_"), Field_Kind::Text, Col_Unit},
                                 {QStringLiteral("S_"), Field_Kind::Quantity, Col_Qty},
                                 {QStringLiteral("Ta_"), Field_Kind::Unit_Price, Col_Price},
                                 {QStringLiteral("Ki_"), Field_Kind::Amount, Col_Amount},
                                 {QStringLiteral("Te_"), Field_Kind::Text, Col_Remarks}});
    return fields;
}

Closing_Rule Invoice_Closing()
{
    // Starts from the estimate's closing and replaces only the tax rows; their line numbers 23 to
    // 26 are fixed and need a page of 26 lines.
    Closing_Rule c = Estimate_Closing(26, 23);
    c.taxRows = {{23, QString(18, u' ') + QStringLiteral("*　計　*"), 2, true},
                 {24, QString(15, u' ') + QStringLiteral("*　値引き　*"), 3, true},
                 {25, QString(15, u' ') + QStringLiteral("*　消費税　*"), 0, false, {}, 1},
                 {26, QString(5, u' ') + QStringLiteral("****　合計(税込)　****　　"), 0, false, {}, 2}};
    return c;
}

Page_Shape Shape_Of(const Field_Map& map, int lines)
{
    // Six headers and the eight families of a full estimate line on 26 lines make 6 + 8 * 26 = 214
    // texts.
    Page_Shape shape;
    for (const Header_Field& h : map.header)
        shape.headers << h.name;
    for (const Line_Field& f : map.lines)
        shape.families << f.family;
    shape.lines = lines;
    return shape;
}

} // namespace Reports
