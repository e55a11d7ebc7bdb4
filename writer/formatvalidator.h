#pragma once
#include <QRegularExpressionValidator>

// Validator of the card number format field. The field carries an input mask, and a masked QLineEdit
// hands its validator the text with a blank in every unfilled position; a plain pattern would then
// refuse every keystroke, clearing the field included. This validator judges the text the operator
// typed: the masked text without its blanks. It never changes the text it is given.
class FormatValidator : public QRegularExpressionValidator
{
    Q_OBJECT
public:
    // The format pattern: digits, a block of 1 to 12 Z with digits and an optional V on either side,
    // digits.
    static const char pattern[];

    explicit FormatValidator(QObject *parent = nullptr, QChar blank = u' ');
    ~FormatValidator() override;

    State validate(QString &input, int &pos) const override;

private:
    QChar blank;
};
