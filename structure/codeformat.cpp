#include "codeformat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

constexpr qint16 kMin16 = std::numeric_limits<qint16>::min();
constexpr qint16 kMax16 = std::numeric_limits<qint16>::max();

qint16 Checked16(qint64 value, const char* what) {
    if (value < kMin16 || value > kMax16)
        throw std::overflow_error(what);
    return static_cast<qint16>(value);
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The leading number of text as a double: sign, digits, decimals and an
// exponent; 0 when the text does not start with one (after blanks).
double LeadingNumber(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    // An exponent counts only when digits follow it ("2E" is 2).
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            while (j < n && text[j].isDigit() && text[j].unicode() < 128)
                ++j;
            end = j;
        }
    }
    return text.mid(start, end - start).toDouble();
}

// Characters [start, start+length) of code, 1-based; empty where the code
// ends sooner or the span is empty.
QStringView Piece(QStringView code, qint16 start, qint16 length) {
    if (start < 1 || length <= 0 || start > code.size())
        return {};
    return code.mid(start - 1, std::min<qsizetype>(length, code.size() - start + 1));
}

} // namespace

qint16 ParseWidth(const QString& text) {
    const double value = LeadingNumber(text);
    if (!std::isfinite(value))
        throw std::overflow_error("width out of range");
    // Half to even, as the suite's conversion to a 16-bit integer rounds.
    const double rounded = std::nearbyint(value);
    if (rounded < kMin16 || rounded > kMax16)
        throw std::overflow_error("width out of range");
    return static_cast<qint16>(rounded);
}

AccountStructure StructureFromWidths(const std::array<qint16, 6>& widths) {
    AccountStructure s;
    qint64 total = 0;
    qint64 end = 0;
    for (int k = 0; k < 6; ++k) {
        s.count[k] = widths[k];
        total = Checked16(total + widths[k], "total count out of range");
        end = Checked16(end + widths[k], "level end out of range");
        s.end[k] = static_cast<qint16>(end);
    }
    s.totalCount = static_cast<qint16>(total);
    s.totalEnd = s.end[5];
    return s;
}

QString FormatCode(const QString& code, const AccountStructure& s) {
    QString out;
    out.reserve(code.size() + 4);
    AppendFormattedCode(out, code, s);
    return out;
}

void AppendFormattedCode(QString& out, QStringView code, const AccountStructure& s) {
    const qsizetype n = code.size();
    if (n <= s.end[0]) {
        out += code.trimmed();
        return;
    }
    auto level = [&](int k) { // k = 1..6
        const qint16 start = static_cast<qint16>((k == 1 ? 0 : s.end[k - 2]) + 1);
        return Piece(code, start, s.count[k - 1]);
    };
    // Levels 1 to 5 carry a separator between them; 6 joins 5 directly.
    int levels = 5;
    for (int k = 2; k <= 5; ++k) {
        if (n <= s.end[k - 1]) {
            levels = k;
            break;
        }
    }
    // The pieces first, then one copy: a listing formats every code of the chart.
    static constexpr char16_t dash = u'-';
    std::array<QStringView, 11> pieces;
    size_t count = 0;
    pieces[count++] = level(1);
    for (int k = 2; k <= levels; ++k) {
        pieces[count++] = QStringView(&dash, 1);
        pieces[count++] = level(k);
    }
    if (n > s.end[4]) {
        pieces[count++] = level(6);
        if (n > s.end[5] && s.end[5] >= 0)
            pieces[count++] = code.mid(s.end[5]);
    }
    qsizetype total = 0;
    for (size_t i = 0; i < count; ++i)
        total += pieces[i].size();
    const qsizetype at = out.size();
    out.resize(at + total);
    QChar* to = out.data() + at;
    for (size_t i = 0; i < count; ++i)
        to = std::copy(pieces[i].begin(), pieces[i].end(), to);
}

bool IsLevelLength(qsizetype length, const AccountStructure& s) {
    if (length <= 0)
        return false;
    qint16 previous = 0;
    for (qint16 end : s.end) {
        if (end > previous && end == length)
            return true;
        previous = std::max(previous, end);
    }
    return false;
}

int ParentLength(qsizetype length, const AccountStructure& s) {
    qint16 parentEnd = 0;
    for (qint16 end : s.end)
        if (end < length)
            parentEnd = std::max(parentEnd, end);
    return parentEnd;
}

int MinimumPostableLength(const AccountStructure& s, bool thirdLevelPostable) {
    return thirdLevelPostable ? 1 : s.end[2] + 1;
}

int CodeCheckDigit(const QString& code) {
    int sum = 0;
    int weight = 2;
    for (qsizetype i = code.size() - 1; i >= 0; --i) {
        const QChar ch = code.at(i).toUpper();
        int value;
        if (ch >= u'0' && ch <= u'9')
            value = ch.unicode() - u'0';
        else if (ch >= u'A' && ch <= u'Z')
            value = ch.unicode() - u'A' + 10;
        else
            continue;
        sum += value * weight;
        weight = weight == 7 ? 2 : weight + 1;
    }
    const int digit = 11 - sum % 11;
    return digit == 11 ? 0 : digit == 10 ? 1 : digit;
}

QChar AdjustKey(QChar ch, bool upper) {
    if (!upper)
        return ch;
    // Letters of the Spanish keyboard become capitals, accented ones and ñ
    // and ü included; a letter whose capital lies outside Latin-1 (ÿ, the
    // dotless i) or has none of its own (ß), digits, signs and control keys
    // pass as they are.
    if (ch.unicode() > 0xFF || !ch.isLower())
        return ch;
    const QChar capital = ch.toUpper();
    return capital.unicode() <= 0xFF ? capital : ch;
}

std::optional<QString> NextFreeCode(const QString& parent, int childLength,
                                    const QStringList& taken, bool letters) {
    const int width = childLength - int(parent.size());
    if (width <= 0)
        return std::nullopt;
    const QString alphabet = letters ? QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                     : QStringLiteral("0123456789");
    // The suffix after candidate in character order; false past the last one.
    auto increment = [&alphabet](QString& suffix) {
        for (qsizetype i = suffix.size() - 1; i >= 0; --i) {
            const qsizetype at = alphabet.indexOf(suffix[i]);
            if (at + 1 < alphabet.size()) {
                suffix[i] = alphabet[at + 1];
                return true;
            }
            suffix[i] = alphabet[0];
        }
        return false;
    };
    QString candidate(width, u'0');
    if (!increment(candidate))
        return std::nullopt;
    for (const QString& code : taken) {
        if (code.size() != childLength || !code.startsWith(parent))
            continue;
        const QStringView suffix = QStringView(code).mid(parent.size());
        if (suffix < QStringView(candidate))
            continue;
        if (suffix > QStringView(candidate))
            break;
        if (!increment(candidate))
            return std::nullopt;
    }
    return parent + candidate;
}
