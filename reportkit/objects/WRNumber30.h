// The number object: a text object whose shown text is made by formatting
// its value (`Number`, a double) with its format picture (`Format`). The
// text is never set directly; every change of the value or the picture, a
// reset and a record without stored text format the value again. Layout,
// drawing, fonts, margins and borders are the text object's.
#pragma once

#include "WRNumberFormat.h"
#include "WRText30.h"

#include <optional>
#include <string>

namespace wr {

// The directory slot of `Format`, after the text record's five.
inline constexpr int SlotFormat = 5;

class WRNumber30 : public WRText30 {
public:
    WRNumber30();

    void setDefaults() override { ResetProperties(); }
    KTResult getProperty(WRPropertyId id, KTVariant* result) override;
    KTResult putProperty(WRPropertyId id, const KTVariant* arg, WRChangeList& changes, int32_t& changed,
                         bool& redraw) override;
    KTResult loadRecord(ByteView record) override;
    KTResult clearData() override;

    // The text defaults, then the number's own; the text is the formatted 0.
    KTResult ResetProperties();

    const std::optional<std::u16string>& format() const { return format_; }
    double number() const { return number_; }

protected:
    std::vector<VariablePart> variableParts() const override;
    void writeOwnFields(Bytes& record) const override;
    KTResult LoadProperties(ByteView record, const WRPersistHeader& h,
                            std::span<const WRDirectoryEntry> dir) override;

private:
    // Formats `value` by `picture` into `text` (absent for an empty result).
    KTResult FormatValue(double value, const std::optional<std::u16string>& picture,
                         std::optional<std::u16string>& text);
    // Formats the current value by the current picture and sets the text.
    KTResult ShowNumber();
    KTResult PutFormat(const KTVariant* v, int32_t& changed);
    KTResult PutNumber(const KTVariant* v, int32_t& changed);
    KTResult PutNumberText(const KTVariant* v, int32_t& changed);

    std::optional<std::u16string> format_;
    double number_ = 0;
    WRNumberFormat formatter_;
};

// The value of a number text as a put of the number as text takes it:
// trailing decimal zeros and a bare point dropped, then only a text that
// reads back exactly as written ("12.5", "-0.25"; not "1e5", "+5", " 5",
// "1,000", "inf") is taken. -7 otherwise.
KTResult ParseNumberText(std::u16string_view text, double* value);

} // namespace wr
