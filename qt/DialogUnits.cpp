/*
 * Turns a dialog template's font and rectangles into Qt pixels: the font gives the base units, and
 * these scale each coordinate through one rounding division.
 */
#include "DialogUnits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace qthost {

QFont DialogFont(const resources::DialogTemplate& dialog) {
    // The face is copied into a wstring of its own for the conversion.
    const QString face = QString::fromStdWString(std::wstring(dialog.fontFace));
    QFont font = QFontDatabase::families().contains(face)
                     ? QFont(face)
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(dialog.fontPoints);
    return font;
}

BaseUnits DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // Division by 26 gives twice the average width, so the halving can round: 390 pixels give 15,
    // then 8.
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int a, int b, int c) {
    // The product is 64-bit, so it cannot overflow. Division truncates toward zero, so a negative
    // product has half subtracted: -3 * 6 / 4 goes from -18 to -20, then -5.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    const long long rounded = product >= 0 ? (product + half) / c : (product - half) / c;
    return static_cast<int>(rounded);
}

int DluToPixelsX(int dlu, BaseUnits units) {
    return MulDiv(dlu, units.x, 4);
}
int DluToPixelsY(int dlu, BaseUnits units) {
    return MulDiv(dlu, units.y, 8);
}

QRect DluToPixels(const resources::DluRect& rect, BaseUnits units) {
    return QRect(DluToPixelsX(rect.x, units), DluToPixelsY(rect.y, units),
                 DluToPixelsX(rect.cx, units), DluToPixelsY(rect.cy, units));
}

}  // namespace qthost
