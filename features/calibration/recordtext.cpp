/*
 * Checks a text for control characters, line or paragraph separators and excess length, and words
 * the first problem found for the user.
 */
#include "features/calibration/recordtext.h"

#include <QCoreApplication>

// Why a tag or an operator's name is refused, in the locale's language.
class RecordTextText {
    Q_DECLARE_TR_FUNCTIONS(RecordTextText)
};

RecordTextError checkRecordText(const QString &text)
{
    RecordTextError e;
    qsizetype n = 0;
    // Counts whole code points, so a character stored as two UTF-16 units counts once. Positions
    // start at 1.
    for (const char32_t c : text.toUcs4()) {
        ++n;
        const QChar::Category category = QChar::category(c);
        // Only the first such character is kept, and it takes precedence over the length.
        if (e.ok() && (category == QChar::Other_Control || category == QChar::Separator_Line ||
                       category == QChar::Separator_Paragraph)) {
            e.kind = RecordTextError::Kind::ControlCharacter;
            e.at = n;
            e.character = c;
        }
    }
    if (e.ok() && n > RecordTextError::kMaxLength) {
        e.kind = RecordTextError::Kind::TooLong;
        e.length = n;
    }
    return e;
}

QString RecordTextError::describe() const
{
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::TooLong:
        return RecordTextText::tr("is %1 characters long, more than %2")
            .arg(length)
            .arg(kMaxLength);
    case Kind::ControlCharacter:
        // A tab as third character gives U+0009 at character 3.
        return RecordTextText::tr("holds a control character (U+%1) at character %2")
            .arg(QString::number(uint(character), 16).toUpper().rightJustified(4, QLatin1Char('0')))
            .arg(at);
    }
    return {};
}
