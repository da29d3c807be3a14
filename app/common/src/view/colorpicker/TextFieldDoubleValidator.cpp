/*
 * Checks numbers typed in the validator's locale and clamps them to the range on fixup. Both steps
 * share one parser, so they agree on what a number is.
 */
#include "view/colorpicker/TextFieldDoubleValidator.h"

#include <cmath>

namespace {

bool parse(const QLocale& locale, const QString& text, double& value)
{
    bool ok = false;
    value = locale.toDouble(text, &ok);
    // "nan" and "inf" parse, but are no value a slider can take.
    return ok && std::isfinite(value);
}

} // namespace

QValidator::State TextFieldDoubleValidator::validate(QString& text, int& /*pos*/) const
{
    if (text.isEmpty() || text == QLatin1String("-"))
        return Intermediate;
    const QLocale numbers = locale();
    const qsizetype point = text.indexOf(numbers.decimalPoint());
    // With two decimals allowed, "1.234" has three characters after the point and is refused.
    if (point >= 0 && text.size() - point - numbers.decimalPoint().size() > decimals())
        return Invalid;
    double value = 0;
    if (!parse(numbers, text, value))
        return Invalid;
    // Out of range is only intermediate: with a bottom of 10, "1" may still become "12".
    if (value < bottom())
        return Intermediate;
    return value <= top() ? Acceptable : Intermediate;
}

void TextFieldDoubleValidator::fixup(QString& text) const
{
    QLocale numbers = locale();
    double value = 0;
    if (!parse(numbers, text, value))
        return;
    // With a top of 1000 and two decimals, "2500" becomes "1000.00", without a group separator.
    numbers.setNumberOptions(numbers.numberOptions() | QLocale::OmitGroupSeparator);
    text = numbers.toString(qBound(bottom(), value, top()), 'f', qBound(0, decimals(), 16));
}
