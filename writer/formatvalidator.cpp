/*
 * Validates the masked text with its blank characters removed and the cursor moved back by the
 * blanks before it, leaving the caller's text untouched.
 */
#include "writer/formatvalidator.h"

const char FormatValidator::pattern[] =
    "([0-9]*)(([zZ]{1,12}([0-9]*)[vV]?)|([vV]?([0-9]*)[zZ]{1,12}))([0-9]*)";

FormatValidator::FormatValidator(QObject *parent, QChar blank)
    : QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), parent), blank(blank)
{
}

FormatValidator::~FormatValidator() = default;

QValidator::State FormatValidator::validate(QString &input, int &pos) const
{
    QString typed = input;
    typed.remove(blank);
    // The cursor in the typed text: the characters before it that are not blanks.
    int typedPos = int(QStringView(input).left(qBound(0, pos, int(input.size()))).count(blank));
    // Example: input "1 2Z" with pos 3 has one blank before the cursor, so the pattern sees 12Z
    // with the cursor at 2.
    typedPos = qBound(0, pos, int(input.size())) - typedPos;
    return QRegularExpressionValidator::validate(typed, typedPos);
}
