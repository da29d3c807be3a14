#pragma once

#include <QDoubleValidator>

// \brief Number validator for the slider fields: at most `decimals` digits
// after the point; values outside bottom..top are intermediate, so they can
// be typed through but not accepted.
class TextFieldDoubleValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    using QDoubleValidator::QDoubleValidator;

    State validate(QString& text, int& pos) const override;
    // Clamps a number to bottom..top in fixed notation with `decimals` digits.
    void fixup(QString& text) const override;
};
