/*
 * Turns the texts of the size edits into checked numbers and back, and converts page sizes between
 * millimetres and pixels. Show loads a type's values, Texts formats them for the edits, Read takes
 * the edits back, and StoreInto writes them to a type. Width and height are held in the current
 * unit, so unit, dpi and the two sizes have to change together. A refused edit comes back as a
 * FieldError, and an empty optional means success.
 */
#include "library/AlbumSizeFields.h"

#include <algorithm>
#include <cmath>

namespace dialog_numbers {

std::optional<double> ParseReal(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> ParseInt(const QString& text)
{
    bool ok = false;
    // Text with a fraction, such as "12.0", and numbers too large for an int fail here as well.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString FormatReal(double value)
{
    // Six digits can lose precision: 209.97333 is shown as "209.973", and reading the edits back
    // stores that shorter number.
    return QString::number(value, 'g', 6);
}

QString RangeMessage(double min, double max, bool integer)
{
    return QString::fromUtf8(integer ? "请输入一个介于 %1 和 %2 之间的整数。" : "请输入一个介于 %1 和 %2 之间的数。")
        .arg(FormatReal(min), FormatReal(max));
}

std::optional<FieldError> ReadReal(const QString& text, int controlId, double min, double max, float& value)
{
    const std::optional<double> parsed = ParseReal(text);
    if (!parsed)
        return FieldError{controlId, QString::fromUtf8("请输入一个数。")};
    if (*parsed < min || *parsed > max)
        return FieldError{controlId, RangeMessage(min, max, false)};
    // Written only after both checks, so the caller's value is untouched on an error. The limits
    // themselves are accepted.
    value = static_cast<float>(*parsed);
    return std::nullopt;
}

std::optional<FieldError> ReadInt(const QString& text, int controlId, int min, int max, int& value)
{
    const std::optional<int> parsed = ParseInt(text);
    if (!parsed)
        return FieldError{controlId, QString::fromUtf8("请输入一个整数。")};
    if (*parsed < min || *parsed > max)
        return FieldError{controlId, RangeMessage(min, max, true)};
    value = *parsed;
    return std::nullopt;
}

} // namespace dialog_numbers

namespace {

// Pixels are whole: the fraction is cut.
float mmToPixels(float millimetres, float dpi)
{
    // 210 mm at 300 dpi is 2480.31, cut to 2480. Rounding to float before the cut matters: 2480
    // pixels turned into millimetres and back can land a hair below 2480 in double, and would
    // otherwise be cut to 2479.
    return std::trunc(float(double(millimetres) * dpi / 25.4));
}

float pixelsToMm(float pixels, float dpi)
{
    return float(double(pixels) * 25.4 / dpi);
}

} // namespace

void AlbumSizeFields::Show(const tagALBUMTYPE& type)
{
    // Set first, as the conversions below use it. The type's dpiY is not looked at.
    dpi = type.dpiX;
    // Shown in the unit the combo box keeps.
    width = unit == Pixels ? mmToPixels(type.pageWidth, dpi) : type.pageWidth;
    height = unit == Pixels ? mmToPixels(type.pageHeight, dpi) : type.pageHeight;
    spine = type.spineThickness;
    widening = type.coverWidening;
    basePages = type.basePageCount;
}

AlbumSizeTexts AlbumSizeFields::Texts() const
{
    using dialog_numbers::FormatReal;
    return {FormatReal(width),      FormatReal(height),        FormatReal(dpi),
            QString::number(spine), QString::number(widening), QString::number(basePages)};
}

std::optional<FieldError> AlbumSizeFields::Read(const AlbumSizeTexts& texts)
{
    using namespace dialog_numbers;
    AlbumSizeFields next = *this;
    // The limits apply to the number as typed, whether it means millimetres or pixels.
    if (auto e = ReadReal(texts.width, IdWidth, kMinSize, kMaxSize, next.width))
        return e;
    if (auto e = ReadReal(texts.height, IdHeight, kMinSize, kMaxSize, next.height))
        return e;
    // A new resolution doesn't rescale the sizes. 2480 pixels stay 2480, but StoreInto makes
    // 209.97 mm of them at 300 dpi and 104.99 mm at 600.
    if (auto e = ReadReal(texts.dpi, IdDpi, kMinDpi, kMaxDpi, next.dpi))
        return e;
    if (auto e = ReadInt(texts.spine, IdSpine, 0, kMaxSpine, next.spine))
        return e;
    if (auto e = ReadInt(texts.widening, IdWidening, 0, kMaxWidening, next.widening))
        return e;
    if (auto e = ReadInt(texts.basePages, IdBasePages, kMinBasePages, kMaxBasePages, next.basePages))
        return e;
    *this = next;
    return std::nullopt;
}

void AlbumSizeFields::ChangeUnit(int newUnit)
{
    // Converting again for an unchanged unit would scale the sizes twice.
    if (newUnit != unit) {
        if (newUnit == Pixels) {
            width = mmToPixels(width, dpi);
            height = mmToPixels(height, dpi);
        } else {
            width = pixelsToMm(width, dpi);
            height = pixelsToMm(height, dpi);
        }
    }
    unit = newUnit;
}

void AlbumSizeFields::MakeBasePagesEven()
{
    // An odd count goes down, 7 to 6, but 1 becomes 2. The largest count Read accepts, 98, is
    // even, so the result stays in range.
    basePages = std::max(basePages / 2, 1) * 2;
}

std::optional<FieldError> AlbumSizeFields::ReadAndChangeUnit(int newUnit, const AlbumSizeTexts& texts)
{
    if (auto error = Read(texts))
        return error;
    // Comes after Read so that the conversion uses the resolution just typed.
    ChangeUnit(newUnit);
    return std::nullopt;
}

std::optional<FieldError> AlbumSizeFields::ReadAndMakeEven(const AlbumSizeTexts& texts)
{
    if (auto error = Read(texts))
        return error;
    MakeBasePagesEven();
    return std::nullopt;
}

void AlbumSizeFields::StoreInto(tagALBUMTYPE& type) const
{
    type.pageWidth = unit == Pixels ? pixelsToMm(width, dpi) : width;
    type.pageHeight = unit == Pixels ? pixelsToMm(height, dpi) : height;
    type.dpiX = dpi;
    type.dpiY = dpi;
    type.spineThickness = spine;
    type.coverWidening = widening;
    type.basePageCount = basePages;
}
