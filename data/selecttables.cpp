/*
 * Finds the tables a SELECT reads by tokenising the SQL and running a small state machine over the
 * tokens. Tokens yields words, quoted names and single-character symbols. tablesOfSelect tracks
 * the parenthesis depth, whether it is inside a FROM list, and whether a table name is expected
 * next. Only tokens at depth zero count, so a subquery adds nothing but an empty marker for a
 * derived table. isSafeName separately checks a name against an ASCII pattern.
 */
#include "selecttables.h"

#include <QRegularExpression>

namespace {

struct Token {
    enum Kind { Word, Name, Symbol, End } kind = End;
    QString text;
};

// A small SQL tokenizer: words, quoted names, single symbols; literals and
// comments are skipped.
class Tokens {
public:
    explicit Tokens(const QString& sql) : s_(sql) {}

    // Whitespace, -- comments up to the end of the line, and single-quoted literals are skipped in
    // a loop, since any of them may follow another.
    Token next() {
        for (;;) {
            while (i_ < s_.size() && s_[i_].isSpace())
                ++i_;
            if (i_ >= s_.size())
                return {};
            if (s_.mid(i_, 2) == QLatin1String("--")) {
                while (i_ < s_.size() && s_[i_] != u'\n')
                    ++i_;
                continue;
            }
            if (s_[i_] == u'\'') {
                // A doubled quote inside a literal, as in 'it''s', belongs to the literal and does
                // not end it.
                skipQuoted(u'\'');
                continue;
            }
            break;
        }
        const QChar c = s_[i_];
        if (c == u'"' || c == u'`')
            return {Token::Name, quoted(c, c)};
        if (c == u'[')
            return {Token::Name, quoted(u'[', u']')};
        // A word may also hold $ after its first char; any char that starts neither a word nor a
        // name becomes a one-char Symbol.
        if (c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#') {
            const int start = i_;
            while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_' ||
                                      s_[i_] == u'$' || s_[i_] == u'@' || s_[i_] == u'#'))
                ++i_;
            return {Token::Word, s_.mid(start, i_ - start)};
        }
        ++i_;
        return {Token::Symbol, QString(c)};
    }

private:
    void skipQuoted(QChar q) {
        ++i_;
        while (i_ < s_.size()) {
            if (s_[i_] == q) {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == q) {
                    i_ += 2;
                    continue;
                }
                ++i_;
                return;
            }
            ++i_;
        }
    }
    // The doubled closing char inside a quoted name is made single, so "a""b" reads a"b, and
    // [x]]y] reads x]y.
    QString quoted(QChar open, QChar close) {
        ++i_;
        QString text;
        while (i_ < s_.size()) {
            if (s_[i_] == close) {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == close) {
                    text += close;
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            text += s_[i_++];
        }
        Q_UNUSED(open);
        return text;
    }

    QString s_;
    int i_ = 0;
};

bool isWord(const Token& t, const char* word) {
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool endsTableList(const Token& t) {
    static const char* const words[] = {"WHERE", "GROUP",  "ORDER",     "HAVING",
                                        "LIMIT", "UNION",  "OFFSET",    "FETCH",
                                        "FOR",   "EXCEPT", "INTERSECT", "WINDOW"};
    for (const char* w : words)
        if (isWord(t, w))
            return true;
    return false;
}

} // namespace

SelectTables tablesOfSelect(const QString& sql) {
    SelectTables result;
    Tokens tokens(sql);
    int depth = 0;
    bool inFrom = false;
    bool expectTable = false;
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        if (t.kind == Token::Symbol && t.text == u'(') {
            ++depth;
            // Only a ( where a table is expected at the top level marks a derived table. It adds
            // an empty entry, so the result no longer looks like one plain table.
            if (expectTable && depth == 1) {
                // A derived table: the set is not a plain table read.
                result.tables.append(QString());
                expectTable = false;
            }
            continue;
        }
        if (t.kind == Token::Symbol && t.text == u')') {
            --depth;
            continue;
        }
        // Anything inside parentheses, including a subquery's own FROM, is ignored.
        if (depth != 0)
            continue;
        if (expectTable) {
            if (t.kind == Token::Word || t.kind == Token::Name) {
                QString name = t.text;
                // schema.table
                Token dot = tokens.next();
                // Example: FROM s.t JOIN u gives s.t and then u. The token after a name is kept in
                // t and checked below, so a comma or JOIN right after the name is not lost.
                while (dot.kind == Token::Symbol && dot.text == u'.') {
                    const Token part = tokens.next();
                    name += u'.' + part.text;
                    dot = tokens.next();
                }
                result.tables.append(name);
                expectTable = false;
                t = dot;
                if (t.kind == Token::End)
                    break;
            } else {
                // Any other token where a table was expected ends the wait.
                expectTable = false;
            }
        }
        if (isWord(t, "FROM")) {
            inFrom = true;
            expectTable = true;
        } else if (inFrom && isWord(t, "JOIN")) {
            expectTable = true;
        } else if (inFrom && t.kind == Token::Symbol && t.text == u',') {
            expectTable = true;
        } else if (inFrom && endsTableList(t)) {
            inFrom = false;
        }
    }
    return result;
}

bool isSafeName(const QString& name) {
    // The name must start with an ASCII letter or _ and go on with letters, digits, _, blanks, .
    // or -. An empty name fails.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_ .\\-]*$"));
    return safe.match(name).hasMatch();
}
