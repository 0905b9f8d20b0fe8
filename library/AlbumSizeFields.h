#pragma once

#include "document/tagALBUMTYPE.h"

#include <QString>

#include <optional>

// The edits the album type chooser and the type editor share (controls 990
// to 995): page width and height in the chosen unit, resolution, spine,
// cover widening and base page count.
struct AlbumSizeTexts {
    QString width, height, dpi, spine, widening, basePages;
};

// An edit whose text was refused, and the framework's message for it.
struct FieldError {
    int controlId = 0;
    QString message;
};

class AlbumSizeFields {
public:
    enum Unit : int { Millimetres = 0, Pixels = 1 };
    enum ControlId : int {
        IdWidth = 990,
        IdHeight = 991,
        IdDpi = 992,
        IdSpine = 993,
        IdWidening = 994,
        IdBasePages = 995,
    };
    static constexpr double kMinSize = 10, kMaxSize = 30000;
    static constexpr double kMinDpi = 10, kMaxDpi = 3000;
    static constexpr int kMaxSpine = 300, kMaxWidening = 300;
    static constexpr int kMinBasePages = 1, kMaxBasePages = 98;

    // Takes the type's values, its millimetres converted into the current unit.
    void Show(const tagALBUMTYPE& type);
    AlbumSizeTexts Texts() const;
    // Takes every edit, or none when one is not a number of its range.
    std::optional<FieldError> Read(const AlbumSizeTexts& texts);
    // Converts width and height into the unit at the current resolution;
    // pixels are cut to whole numbers.
    void ChangeUnit(int unit);
    // Double pages come in pairs: (count / 2, at least 1) x 2.
    void MakeBasePagesEven();
    // The unit combo and the double-page radio of both dialogs: the edits
    // are read first; on an error nothing changes.
    std::optional<FieldError> ReadAndChangeUnit(int unit, const AlbumSizeTexts& texts);
    std::optional<FieldError> ReadAndMakeEven(const AlbumSizeTexts& texts);
    // Width and height in millimetres, dpiY = dpiX.
    void StoreInto(tagALBUMTYPE& type) const;

    int unit = Millimetres;
    float width = 0, height = 0; // in the unit
    float dpi = 300;
    int spine = 0, widening = 0, basePages = 1;
};

// Parsing of dialog edits the way the class framework's data exchange does,
// with its messages.
namespace dialog_numbers {
std::optional<double> ParseReal(const QString& text);
std::optional<int> ParseInt(const QString& text);
// The number as an edit shows it (6 significant digits).
QString FormatReal(double value);
// "请输入一个介于 %1 和 %2 之间的数。" or "...之间的整数。"
QString RangeMessage(double min, double max, bool integer);
// A real in [min, max], or the error for the control.
std::optional<FieldError> ReadReal(const QString& text, int controlId, double min, double max, float& value);
std::optional<FieldError> ReadInt(const QString& text, int controlId, int min, int max, int& value);
} // namespace dialog_numbers
