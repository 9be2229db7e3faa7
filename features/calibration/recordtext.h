#pragma once

#include <QString>

// Whether a text may go into a calibration record as its tag or operator: one line of at most
// kMaxLength characters, without control characters, so that every file and line that shows
// it (the list, the CSV, the certificate) shows it whole.
struct RecordTextError {
    static constexpr int kMaxLength = 100; // characters (Unicode code points)

    enum class Kind {
        None,
        TooLong,
        ControlCharacter, // a line break, a tab, an escape ...
    };
    Kind kind = Kind::None;
    qsizetype length = 0; // TooLong: the text's length
    qsizetype at = 0;     // ControlCharacter: its position, from 1
    char32_t character = 0;

    bool ok() const { return kind == Kind::None; }
    // "is 120 characters long, more than 100", "holds a control character (U+000A) at
    // character 4", in the interface's language.
    QString describe() const;
};

RecordTextError checkRecordText(const QString &text);
