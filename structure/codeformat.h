#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <optional>

// The six level widths of account codes and the positions where each level
// ends (1-based), all 16-bit as the suite keeps them.
struct AccountStructure {
    std::array<qint16, 6> count{}; // characters of level k (index k-1)
    qint16 totalCount = 0;
    std::array<qint16, 6> end{}; // last position of level k
    qint16 totalEnd = 0;
};

// A width parameter read as a leading number (blanks skipped, "" or no
// number gives 0), rounded half to even; throws std::overflow_error beyond 16 bits.
qint16 ParseWidth(const QString& text);
// Counts and ends from the six widths; throws std::overflow_error on 16-bit overflow.
AccountStructure StructureFromWidths(const std::array<qint16, 6>& widths);

// The code shown with "-" between its levels (the sixth level follows the
// fifth without one); a code no longer than level 1 is only trimmed.
QString FormatCode(const QString& code, const AccountStructure& s);
// The same appended to out: a listing of every account formats into one
// buffer it keeps, with no string per code.
void AppendFormattedCode(QString& out, QStringView code, const AccountStructure& s);

// True when length is the end of a level of non-zero width: the length of
// a whole code of that level.
bool IsLevelLength(qsizetype length, const AccountStructure& s);
// The length of the code's parent, the longest level end shorter than the
// code (0 for a first-level code, which has none).
int ParentLength(qsizetype length, const AccountStructure& s);
// The shortest code a postable account may have: longer than the third
// level, unless the company lets the first three levels hold postable
// accounts too (Rubro_Imputable), when any level may.
int MinimumPostableLength(const AccountStructure& s, bool thirdLevelPostable);

// The check digit of a postable account's code: modulus 11 over the code read
// from the right with weights 2 to 7 (digits at their value, letters A to Z
// as 10 to 35, anything else skipped); 11 gives 0 and 10 gives 1.
int CodeCheckDigit(const QString& code);

// The character to let through for a typed one: when upper is set, letters
// (accented ones, ñ and ü included) become capitals; everything else passes
// unchanged.
QChar AdjustKey(QChar ch, bool upper);

// The lowest free code of length childLength below parent: parent followed by
// the least suffix, in character order, that no code of taken (in character
// order) holds. Suffixes are made of digits, or of digits and capitals when
// letters is set; a suffix of zeros only is never proposed. None when every
// suffix is taken (the level is full) or childLength is not longer than parent.
std::optional<QString> NextFreeCode(const QString& parent, int childLength,
                                    const QStringList& taken, bool letters);
