/*
 * Writes the chart of accounts (MA_CUENTAS) out as CSV and reads such a file back into it. Export
 * reads the company's rules with CompanyRules::Read, streams each account into a CsvDocument and
 * reorders the lines by code only when the rows did not arrive in that order. Import parses the
 * file and drops blank rows. It then opens a transaction, locks the chart and loads the accounts
 * already there. A RowChecker checks the rows: setHeader first, check for each data row in file
 * order, then finish for parents that never appeared. Only when no row is refused, and the run is
 * not a dry run, does Import insert or update the accounts, record each write in the history, and
 * commit everything in that one transaction.
 */
#include "chartfile.h"

#include "connection.h"
#include "csvwriter.h"
#include "dataerror.h"
#include "history.h"
#include "recordset.h"

#include <QDateTime>
#include <algorithm>
#include <numeric>
#include <vector>

namespace ChartFile {

namespace {

// How long an import waits for another operator's write to the chart.
constexpr int LockWaitMs = 30000;

// Column keys, in export order, with the headers export writes.
struct Column {
    // The folded name of the column. setHeader matches folded header cells against it, and check
    // looks fields up by it, so it must already be lower case, without accents and with single
    // blanks.
    const char* key;
    // The header text Export writes; it is also listed in the messages about unknown or missing
    // columns.
    const char* header;
};
// The order here is the field order of every exported line and the order of the list shown in
// header errors.
const Column Columns[] = {
    {"codigo", "Código"},
    {"codigo con formato", "Código con formato"},
    {"nombre", "Nombre"},
    {"tipo", "Tipo"},
    {"digito verificador", "Dígito verificador"},
    {"ajustable", "Ajustable"},
    {"indice", "Índice"},
    {"bloqueada", "Bloqueada"},
    {"pide vencimiento", "Pide vencimiento"},
    {"bienes de uso", "Bienes de uso"},
    {"libro iva", "Libro IVA"},
    {"dada de baja", "Dada de baja"},
};

// A header or a word as compared: no accents, lower case, single blanks.
QString folded(const QString& text) {
    // NFD splits an accented letter into its base letter and a combining mark; the loop below
    // drops the marks, so "Índice" becomes "indice" and "Sí" becomes "si".
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString plain;
    plain.reserve(decomposed.size());
    for (QChar ch : decomposed)
        if (ch.category() != QChar::Mark_NonSpacing)
            plain += ch.toLower();
    // simplified() trims the ends and collapses inner runs of whitespace, so " Libro   IVA " folds
    // to "libro iva".
    return plain.simplified();
}

// Gives the export header for a column key, for messages; a key not in Columns comes back
// unchanged.
QString headerOf(const QString& key) {
    for (const Column& c : Columns)
        if (key == QLatin1String(c.key))
            return QString::fromUtf8(c.header);
    return key;
}

// Purchases wins when both marks are set; with neither set it writes "Ninguno", which import reads
// back as both marks cleared.
QByteArrayView vatBook(bool purchases, bool sales) {
    if (purchases)
        return "Compras";
    if (sales)
        return "Ventas";
    return "Ninguno";
}

} // namespace

// The headers in Columns order: the first line of an export and the list named in import errors.
QStringList Header() {
    QStringList names;
    for (const Column& c : Columns)
        names << QString::fromUtf8(c.header);
    return names;
}

// The rules are read first because formatting codes needs the level structure and the Índice
// column needs the company's index names.
QByteArray Export(Connection& db) {
    const CompanyRules rules = CompanyRules::Read(db);
    // Each row goes into the file's bytes as it is read: a chart of a million
    // accounts holds no text per account or per field, only its code to
    // check the order.
    CsvDocument document(Header());
    // Where each account's line lies in the document, kept with its code so the lines can be
    // reordered as bytes without rebuilding any text.
    struct Line {
        QString code;
        qsizetype start, end; // its bytes in the document
    };
    std::vector<Line> lines;
    QString formatted; // one buffer for every formatted code
    // Both type words are built once, outside the row loop.
    const QByteArray title = QStringLiteral("Título").toUtf8(), postable = "Imputable";
    db.forEachRow(QStringLiteral("SELECT CODIGO, DESCRIPCION, TITULO, dv, AJUSTE, INDICE, BLOQUEO, "
                                 "PideVencimiento, Bienes, LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS, "
                                 "Dada_De_Baja FROM MA_CUENTAS"),
                  {}, [&](const Connection::Row& r) {
                      // The trimmed code is both the first field and the sort key.
                      QString code = r.text(0).trimmed();
                      // The line starts before its first field and ends after endLine, so [start,
                      // end) is the whole line with its line end.
                      const qsizetype start = document.size();
                      document.addText(code);
                      // truncate(0) keeps the buffer's capacity, so formatting a code costs no new
                      // allocation per row.
                      formatted.truncate(0);
                      AppendFormattedCode(formatted, code, rules.structure);
                      document.addText(formatted);
                      document.addText(r.text(1));
                      document.addPlain(r.integer(2) != 0 ? title : postable);
                      document.addNumber(r.integer(3));
                      const bool adjustable = r.integer(4) != 0;
                      const int index = r.integer(5);
                      document.addFlag(adjustable);
                      // A name is written only for an adjustable account whose index is 1 to 4;
                      // any other case gives an empty field, which import reads as no index. Read
                      // always fills four names, so index - 1 stays in range.
                      document.addText(adjustable && index >= 1 && index <= 4
                                           ? QStringView(rules.indexNames.value(index - 1))
                                           : QStringView());
                      document.addFlag(r.integer(6) != 0);
                      document.addFlag(r.integer(7) != 0);
                      document.addFlag(r.integer(8) != 0);
                      document.addPlain(vatBook(r.integer(9) != 0, r.integer(10) != 0));
                      document.addFlag(r.integer(11) != 0);
                      document.endLine();
                      lines.push_back({std::move(code), start, document.size()});
                  });
    // Code order is the order of the codes' characters, on every kind; rows
    // usually come in it already.
    const auto byCode = [](const Line& a, const Line& b) { return a.code < b.code; };
    // An empty chart counts as sorted, so lines.front() below is reached only when there is at
    // least one line.
    if (std::is_sorted(lines.begin(), lines.end(), byCode))
        return document.take();
    QByteArray sorted;
    sorted.reserve(document.size());
    // Everything before the first line is copied first and kept in place.
    sorted += document.bytes(0, lines.front().start); // the mark and the header
    // A stable sort keeps equal codes in the order they were read.
    std::stable_sort(lines.begin(), lines.end(), byCode);
    for (const Line& l : lines)
        sorted += document.bytes(l.start, l.end);
    return sorted;
}

// Parameter names are trimmed and upper-cased and values are trimmed, so lookups below ignore case
// and surrounding blanks in the names.
CompanyRules CompanyRules::Read(Connection& db) {
    QHash<QString, QString> params;
    db.forEachRow(QStringLiteral("SELECT NOMBRE, VALOR FROM TA_PARAMETROS"), {},
                  [&](const Connection::Row& r) {
                      params.insert(r.text(0).trimmed().toUpper(), r.text(1).trimmed());
                  });
    // Only "SI", in any case, turns a switch on; a missing parameter reads as empty and counts as
    // off.
    auto isSet = [&](const char* name) {
        return params.value(QLatin1String(name))
                   .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    };
    CompanyRules rules;
    // Six level widths, zero until parsed; StructureFromWidths turns them into the levels' counts
    // and ends used everywhere below.
    std::array<qint16, 6> widths{};
    const char* const names[] = {"DIGITOS_CAPITULO", "DIGITOS_SUBCAPITULO", "DIGITOS_RUBRO",
                                 "DIGITOS_SUBRUBRO", "DIGITOS_CUENTA",      "DIGITOS_SUBCUENTA"};
    for (int k = 0; k < 6; ++k)
        widths[size_t(k)] = ParseWidth(params.value(QLatin1String(names[k])));
    rules.structure = StructureFromWidths(widths);
    rules.letters = isSet("CUENTASALFANUMERICAS");
    rules.thirdLevelPostable = isSet("RUBRO_IMPUTABLE");
    rules.upper = isSet("ESCRIBE_SOLO_MAYUSCULAS");
    // Always exactly four names, empty where the parameter is missing, so indexNames.value(k - 1)
    // is valid for k from 1 to 4.
    for (int k = 1; k <= 4; ++k)
        rules.indexNames << params.value(QStringLiteral("NOMBRE_INDICE%1").arg(k));
    RecordSet columns;
    // WHERE 1 = 0 returns no rows, only the columns' descriptions; the declared size of
    // DESCRIPCION is the longest name the table takes.
    columns.open(db, QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WHERE 1 = 0"));
    const int size = columns.field(QStringLiteral("DESCRIPCION")).size;
    // A size that is zero or negative is treated as unknown and leaves the default nameSize.
    if (size > 0)
        rules.nameSize = size;
    return rules;
}

// The chart is keyed by the trimmed, upper-cased code. update says whether a code already in the
// chart may be updated or must be refused.
RowChecker::RowChecker(CompanyRules rules, QHash<QString, Stored> chart, bool update)
    : rules_(std::move(rules)), chart_(std::move(chart)), update_(update) {}

// Must run before any check. It rebuilds columns_ (folded key to field position) and named_ (which
// positions hold a known column), and answers true only when this call added no error. Every
// problem is listed, not only the first.
bool RowChecker::setHeader(const QStringList& fields, QStringList& errors) {
    const int before = int(errors.size());
    columns_.clear();
    named_ = QList<bool>(fields.size(), false);
    for (int i = 0; i < fields.size(); ++i) {
        QString key = folded(fields.at(i));
        // A blank header cell is neither an error nor a column; named_ stays false for it, so
        // check refuses any non-blank value under it.
        if (key.isEmpty())
            continue;
        // "Descripción" is taken as the Nombre column, the name of the table's own column for it.
        if (key == QLatin1String("descripcion"))
            key = QStringLiteral("nombre");
        const bool known =
            std::any_of(std::begin(Columns), std::end(Columns),
                        [&](const Column& c) { return key == QLatin1String(c.key); });
        if (!known)
            errors << QStringLiteral("Fila 1: la columna \"%1\" no es del plan de cuentas "
                                     "(columnas: %2)")
                          .arg(fields.at(i).trimmed(), Header().join(QStringLiteral(", ")));
        else if (columns_.contains(key))
            errors << QStringLiteral("Fila 1: la columna \"%1\" está dos veces")
                          .arg(fields.at(i).trimmed());
        else {
            // Only the first of two equal headers takes the column; the second is reported above.
            columns_.insert(key, i);
            named_[i] = true;
        }
    }
    // Either code column is enough; Nombre and Tipo are always required.
    if (!columns_.contains(QStringLiteral("codigo")) &&
        !columns_.contains(QStringLiteral("codigo con formato")))
        errors << QStringLiteral("Fila 1: falta la columna Código");
    for (const char* needed : {"nombre", "tipo"})
        if (!columns_.contains(QLatin1String(needed)))
            errors << QStringLiteral("Fila 1: falta la columna %1")
                          .arg(headerOf(QLatin1String(needed)));
    // Compared with the count on entry, so errors passed in already filled do not count.
    return errors.size() == before;
}

// Answers the code with its separators removed, upper-cased when the company writes only capitals,
// or empty when the text is no code. With widths 1, 1, 2 the text "1.1.01" gives "1101", while
// "01.06.2001" fails because its first part has two characters, not one.
QString RowChecker::plainCode(const QString& text) const {
    // Dots only between parts of the levels' widths: "01.06.2001" is a date
    // and "1.10101E+08" a number, not codes.
    if (text.contains(u'.')) {
        const QStringList parts = text.split(u'.');
        int level = 0;
        for (const QString& part : parts) {
            // Levels of width zero are skipped, so each dotted part is matched to the next level
            // that exists.
            while (level < 6 && rules_.structure.count[size_t(level)] == 0)
                ++level;
            // More parts than levels, or a part of the wrong size, makes it no code; fewer parts
            // are allowed, because the code may belong to an upper level.
            if (level >= 6 || part.size() != rules_.structure.count[size_t(level)])
                return {};
            ++level;
        }
    }
    QString code = text;
    // Dashes are removed without any check of where they stood.
    code.remove(u'-');
    code.remove(u'.');
    if (rules_.upper)
        code = code.toUpper();
    // Only ASCII letters and digits are allowed; an accented letter or an inner blank makes it no
    // code.
    const bool plain = !code.isEmpty() && std::all_of(code.begin(), code.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
    return plain ? code : QString();
}

namespace {

// "3", "3 y 5", "3, 5 y 9", at most ten rows and then how many more.
QString rowList(const QList<int>& rows) {
    // With more than ten rows, nine numbers are shown and the tenth item counts the rest: twelve
    // rows give "1, 2, … 9 y 3 filas más". Exactly ten rows are all listed.
    QStringList shown;
    const qsizetype listed = rows.size() > 10 ? 9 : rows.size();
    for (qsizetype i = 0; i < listed; ++i)
        shown << QString::number(rows.at(i));
    // Otherwise the last number is taken off the list so it can be joined with "y".
    const QString last = rows.size() > listed
                             ? QStringLiteral("%1 filas más").arg(rows.size() - listed)
                             : shown.takeLast();
    return shown.isEmpty() ? last : shown.join(QStringLiteral(", ")) + QStringLiteral(" y ") + last;
}

// Characters as the database counts them: a character outside the basic
// plane (an emoji) is one.
qsizetype characters(const QString& text) {
    // Only the high half of a surrogate pair is counted, so "Caja 😀" is seven UTF-16 units but six
    // characters.
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate())
            ++n;
    return n;
}

// Tabs, line breaks and the other characters of Unicode's control category.
bool hasControl(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

// Checks one data row and fills account from the row and, for an existing code, from the chart. It
// appends this row's messages and updates file_, untyped_ and missing_, so rows must be passed in
// file order: a later row's parent check depends on the earlier rows. Answers true when the row
// can be written.
bool RowChecker::check(const CsvReader::Record& record, Account& account, QStringList& errors) {
    const int before = int(errors.size());
    bool needsTitle = false; // refused for a missing title, told by finish()
    // Reset, so nothing from the previous row carries over.
    account = Account{};
    account.row = record.row;
    const QString row = QStringLiteral("Fila %1").arg(record.row);
    auto value = [&](const char* key) {
        // A column the header lacks reads as empty, and so does a field past the end of a short
        // record.
        const int at = columns_.value(QLatin1String(key), -1);
        return at >= 0 ? record.fields.value(at) : QString();
    };
    auto has = [&](const char* key) { return columns_.contains(QLatin1String(key)); };

    // More fields than the header names are a row out of place, unless blank.
    for (qsizetype i = 0; i < record.fields.size(); ++i)
        if (!named_.value(i) && !record.fields.at(i).trimmed().isEmpty()) {
            errors << QStringLiteral("%1: el campo %2 (\"%3\") no tiene columna en el encabezado")
                          .arg(row)
                          .arg(i + 1)
                          .arg(record.fields.at(i).trimmed());
            // Only the first stray field of a row is reported.
            break;
        }

    // The code: from the column without separators, else the formatted one
    // (which a spreadsheet may have turned into a date: read only when the
    // other is missing or empty, or to tell a formatted code that disagrees).
    const QString plainText = value("codigo").trimmed();
    const QString formattedText = value("codigo con formato").trimmed();
    // The plain column wins whenever it is not empty; the formatted one is used only when it is.
    const QString given = plainText.isEmpty() ? formattedText : plainText;
    QString code = plainCode(given);
    // The raw text is kept, so messages and the account show what the file said when it is no
    // code.
    if (code.isEmpty())
        code = given;
    const QString where = QStringLiteral("%1, Código %2").arg(row, given);
    bool codeOk = false;
    // Only the first problem with the code is reported; the later checks need a valid code.
    if (given.isEmpty()) {
        errors << QStringLiteral("%1, Código: falta el código de la cuenta").arg(row);
    } else if (plainCode(given).isEmpty()) {
        errors << QStringLiteral("%1: no es un código de cuenta (¿la planilla lo convirtió en "
                                 "fecha o en número? escriba el código como texto)")
                      .arg(where);
    } else if (!rules_.letters && !std::all_of(code.begin(), code.end(),
                                               [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        errors << QStringLiteral("%1: no está permitido ingresar cuentas alfanuméricas en esta "
                                 "configuración")
                      .arg(where);
    } else if (!IsLevelLength(code.size(), rules_.structure)) {
        // The distinct, non-zero level ends: ends of 1, 2, 4, 4, 6, 8 are listed as "1, 2, 4, 6 o
        // 8".
        QStringList ends;
        for (qint16 end : rules_.structure.end)
            if (end > 0 && !ends.contains(QString::number(end)))
                ends << QString::number(end);
        const QString last = ends.takeLast();
        errors << QStringLiteral("%1: la cantidad de dígitos no corresponde a ningún nivel (los "
                                 "códigos tienen %2 dígitos)")
                      .arg(where, ends.isEmpty() ? last
                                                 : ends.join(QStringLiteral(", ")) +
                                                       QStringLiteral(" o ") + last);
    } else {
        // Only here does the code take part in the level, duplicate, chart and parent checks
        // below.
        codeOk = true;
    }
    account.code = code;
    // The code is shown formatted only when it is valid; otherwise it is shown as given.
    const QString shown = codeOk ? formatted(code) : given;
    const QString at = QStringLiteral("%1, Código %2").arg(row, shown);
    // Both columns given: a formatted code that reads as a code must be this
    // one (one a spreadsheet turned into a date or a number is ignored).
    if (codeOk && !plainText.isEmpty() && !formattedText.isEmpty()) {
        const QString other = plainCode(formattedText);
        // Compared without case, because plainCode upper-cases only when the company writes only
        // capitals.
        if (!other.isEmpty() && other.compare(code, Qt::CaseInsensitive) != 0)
            errors << QStringLiteral("%1, Código con formato %2: no es el mismo código")
                          .arg(at, formattedText);
    }

    // The type decides which levels the code may have.
    const QString type = folded(value("tipo"));
    bool typeOk = true;
    if (type == QLatin1String("titulo") || type == QLatin1String("t"))
        account.title = true;
    else if (type == QLatin1String("imputable") || type == QLatin1String("i"))
        account.title = false;
    else {
        typeOk = false;
        errors << QStringLiteral("%1, Tipo: \"%2\" no es Título ni Imputable")
                      .arg(row, value("tipo").trimmed());
    }

    // Upper-cased, so every lookup in file_, chart_, untyped_ and missing_ ignores case.
    const QString key = code.toUpper();
    // The level rules need both a valid code and a known type; without them those checks are
    // skipped.
    if (codeOk && typeOk) {
        const int n = int(code.size());
        // A title at the full length of the structure could never have an account below it.
        if (account.title && n >= rules_.structure.totalEnd) {
            errors << QStringLiteral("%1: la cantidad de dígitos ingresados no permite que sea "
                                     "cuenta Título (es del último nivel)")
                          .arg(at);
        } else if (!account.title &&
                   n < MinimumPostableLength(rules_.structure, rules_.thirdLevelPostable)) {
            errors << QStringLiteral("%1: una cuenta Imputable no puede ser de los tres primeros "
                                     "niveles (mínimo %2 dígitos)")
                          .arg(at)
                          .arg(rules_.structure.end[3]);
        } else if (const auto seen = file_.constFind(key); seen != file_.constEnd()) {
            // The first row with a code stays in file_, and each later one is refused naming that
            // row.
            errors << QStringLiteral("%1: está repetido en el archivo (fila %2)")
                          .arg(at)
                          .arg(seen->first);
        } else if (const auto there = chart_.constFind(key); there != chart_.constEnd()) {
            // Without --actualizar an existing code is refused. With it, a changed type is
            // refused; otherwise the account becomes an update carrying its stored values.
            if (!update_)
                errors << QStringLiteral("%1: ya existe en el plan de cuentas (con --actualizar "
                                         "se actualizan su nombre y sus marcas)")
                              .arg(at);
            else if (there->title != account.title)
                errors << QStringLiteral("%1: ya existe como cuenta %2; el tipo no se cambia al "
                                         "importar")
                              .arg(at, there->title ? QStringLiteral("Título")
                                                    : QStringLiteral("Imputable"));
            else {
                account.exists = true;
                account.stored = *there;
            }
        } else if (const int parentLength = ParentLength(n, rules_.structure); parentLength > 0) {
            // The parent is looked up by the upper-cased key and shown formatted from the code as
            // given.
            const QString parent = key.left(parentLength);
            const QString parentShown = formatted(code.left(parentLength));
            bool parentTitle = false;
            bool found = false;
            // A row checked earlier in the file is looked up before the chart.
            if (const auto p = file_.constFind(parent); p != file_.constEnd()) {
                found = true;
                parentTitle = p->second;
            } else if (const auto c = chart_.constFind(parent); c != chart_.constEnd()) {
                found = true;
                parentTitle = c->title;
            }
            // A parent whose own row was refused for its type gets no message here; that row's
            // message covers both.
            if (!found && untyped_.contains(parent)) {
                // Its row is refused for its type: mending it mends this one.
            } else if (!found) {
                // Every missing level up to one the chart or the file holds.
                needsTitle = true;
                // Climbs the levels. Each ancestor that is missing records this row in missing_,
                // and the climb stops at the first level held by the file, the chart or an untyped
                // row.
                for (int length = parentLength; length > 0;
                     length = ParentLength(length, rules_.structure)) {
                    const QString up = key.left(length);
                    if (file_.contains(up) || chart_.contains(up) || untyped_.contains(up))
                        break;
                    missing_[up] << record.row;
                }
            } else if (!parentTitle)
                errors << QStringLiteral("%1: su nivel superior %2 no es una cuenta Título")
                              .arg(at, parentShown);
        }
    }

    // An account in the chart keeps what the file does not say.
    const Stored& stored = account.stored;
    // The stored values become the defaults; only the columns the file has overwrite them below.
    if (account.exists) {
        account.name = stored.name;
        account.checkDigit = stored.checkDigit;
        account.adjustable = stored.adjustable;
        account.index = stored.index;
        account.blocked = stored.blocked;
        account.asksDueDate = stored.asksDueDate;
        account.fixedAssets = stored.fixedAssets;
        account.purchases = stored.purchases;
        account.sales = stored.sales;
        account.dropped = stored.dropped;
    }

    // The name: present, without blanks around it or control characters,
    // and never cut to fit. The name an account holds is taken as it is.
    const QString nameText = value("nombre");
    // The name is taken again only for a new account or one that differs after trimming. An equal
    // name keeps the stored text exactly, blanks included, and skips the checks for emptiness,
    // control characters and length, which counts characters as the database does.
    if (!account.exists || nameText.trimmed() != stored.name.trimmed()) {
        account.name = nameText.trimmed();
        if (account.name.isEmpty())
            errors << QStringLiteral("%1, Nombre: debe ingresar el nombre de la cuenta").arg(row);
        else if (hasControl(account.name))
            errors << QStringLiteral("%1, Nombre: tiene un carácter de control (una tabulación o "
                                     "un salto de línea)")
                          .arg(at);
        else if (const qsizetype length = characters(account.name); length > rules_.nameSize)
            errors << QStringLiteral("%1, Nombre \"%2\": tiene %3 caracteres y caben %4")
                          .arg(at, account.name)
                          .arg(length)
                          .arg(rules_.nameSize);
    }

    // A column the file lacks leaves the value as it was (stored, or false for a new account).
    // Empty, no, n and 0 clear it; si, s and 1 set it; any other text is an error and leaves it as
    // it was.
    auto flag = [&](const char* key, bool& out) {
        if (!has(key))
            return;
        const QString text = folded(value(key));
        if (text.isEmpty() || text == QLatin1String("no") || text == QLatin1String("n") ||
            text == QLatin1String("0"))
            out = false;
        else if (text == QLatin1String("si") || text == QLatin1String("s") ||
                 text == QLatin1String("1"))
            out = true;
        else
            errors << QStringLiteral("%1, %2: \"%3\" no es Sí ni No")
                          .arg(row, headerOf(QLatin1String(key)), value(key).trimmed());
    };
    flag("ajustable", account.adjustable);
    flag("bloqueada", account.blocked);
    flag("pide vencimiento", account.asksDueDate);
    // Recorded so that writing falls back to the stored value, or the range's value for a new
    // account, when the file has no such column.
    account.dueDateGiven = has("pide vencimiento");
    flag("bienes de uso", account.fixedAssets);
    flag("dada de baja", account.dropped);
    // Dropping or taking back an account carries the chart screen's checks
    // of the journal: never from a file.
    if (account.exists && account.dropped != stored.dropped)
        errors << QStringLiteral("%1, Dada de baja: la cuenta %2 dada de baja; eso se cambia en "
                                 "la pantalla del plan de cuentas, no al importar")
                      .arg(at, stored.dropped ? QStringLiteral("está") : QStringLiteral("no está"));

    // Empty text and Ninguno clear both books; unknown text also clears both and is reported.
    if (has("libro iva")) {
        const QString book = folded(value("libro iva"));
        account.purchases = book == QLatin1String("compras");
        account.sales = book == QLatin1String("ventas");
        if (!account.purchases && !account.sales && !book.isEmpty() &&
            book != QLatin1String("ninguno"))
            errors << QStringLiteral("%1, Libro IVA: \"%2\" no es Ninguno, Compras ni Ventas")
                          .arg(row, value("libro iva").trimmed());
    }

    // The adjustment index, by the name the company gives it.
    bool indexOk = true;
    // When the column is present, it replaces the stored index, and an empty field means no index.
    if (has("indice")) {
        const QString index = value("indice").trimmed();
        account.index = 0;
        if (!index.isEmpty()) {
            // Names are compared folded and empty names are skipped; if two names fold alike, the
            // later one wins.
            for (int k = 0; k < rules_.indexNames.size(); ++k)
                if (!rules_.indexNames.at(k).isEmpty() &&
                    folded(rules_.indexNames.at(k)) == folded(index))
                    account.index = k + 1;
            if (account.index == 0) {
                // A name that is not the company's is reported once; indexOk keeps the "needs its
                // index" message below from adding a second one.
                indexOk = false;
                QStringList names;
                for (const QString& name : rules_.indexNames)
                    if (!name.isEmpty())
                        names << name;
                errors << QStringLiteral("%1, Índice: \"%2\" no es un índice de la empresa (%3)")
                              .arg(row, index,
                                   names.isEmpty() ? QStringLiteral("no tiene ninguno")
                                                   : names.join(QStringLiteral(", ")));
            }
        }
    }
    // A column the file leaves out counts with the value the chart holds.
    const QString storedIndex =
        has("indice") ? QString()
                      : QStringLiteral(" (la cuenta tiene el índice %1; agregue la columna Índice)")
                            .arg(rules_.indexNames.value(account.index - 1));
    // The hints tell that a value came from the chart because its column is missing. When the
    // message below fires, storedIndex is used if the file has Ajustable but no Índice, and
    // storedFlag if it has no Ajustable.
    const QString storedFlag =
        has("ajustable") ? QString()
                         : QStringLiteral(" (la cuenta no es ajustable; agregue la columna "
                                          "Ajustable)");
    // Only the first of these three rules that fails is reported. Example: a file with Ajustable
    // No and no Índice column, for an account stored with index 2, gets the "only an adjustable
    // account has an index" message with the hint naming index 2.
    if (typeOk && account.title && account.adjustable)
        errors << QStringLiteral("%1, Ajustable: una cuenta Título no se ajusta").arg(row);
    else if (account.adjustable && account.index == 0 && indexOk)
        errors << QStringLiteral("%1, Índice: una cuenta ajustable necesita su índice").arg(row);
    else if (!account.adjustable && account.index > 0)
        errors << QStringLiteral("%1, Índice: sólo una cuenta ajustable lleva índice%2")
                      .arg(row, has("ajustable") ? storedIndex : storedFlag);

    // The check digit, computed as the chart screen does: titles have none.
    const QString digit = value("digito verificador").trimmed();
    // Computed for a new account, or when the file has the column; an existing account without the
    // column keeps its stored digit. The given digit is compared as text, so "07" against 7 is
    // refused.
    if (codeOk && typeOk && (!account.exists || has("digito verificador"))) {
        account.checkDigit = account.title ? 0 : CodeCheckDigit(code);
        if (!digit.isEmpty() && digit != QString::number(account.checkDigit))
            errors << QStringLiteral("%1, Dígito verificador: es %2 y debe ser %3")
                          .arg(at, digit)
                          .arg(account.checkDigit);
    }

    // The due-date mark counts only when its column was given. Type and dropped are left out
    // because a difference in either was refused above.
    if (account.exists)
        account.changed = account.name != stored.name || account.checkDigit != stored.checkDigit ||
                          account.adjustable != stored.adjustable ||
                          account.index != stored.index || account.blocked != stored.blocked ||
                          (account.dueDateGiven && account.asksDueDate != stored.asksDueDate) ||
                          account.fixedAssets != stored.fixedAssets ||
                          account.purchases != stored.purchases || account.sales != stored.sales;

    // A row refused only for its other columns still stands as the parent of
    // the rows below it: once mended, they need no other change.
    if (codeOk && typeOk && !file_.contains(key))
        file_.insert(key, {record.row, account.title});
    // Remembered so that rows below a code refused for its type do not also report a missing
    // parent.
    if (codeOk && !typeOk)
        untyped_.insert(key);
    // A row can be refused with no message of its own when a parent is missing; finish supplies
    // the message.
    return errors.size() == before && !needsTitle;
}

// Must run after the last row, since a missing parent may appear further down. Each missing code
// gets one message, naming every row that needed it.
void RowChecker::finish(QStringList& errors) const {
    for (auto m = missing_.constBegin(); m != missing_.constEnd(); ++m) {
        // A code that appeared later in the file is reported as out of order, at its own row; one
        // never seen is reported as missing.
        const QString shown = formatted(m.key());
        const QString rows = rowList(m.value());
        // Chooses between the singular and plural wording.
        const bool many = m.value().size() > 1;
        if (const auto later = file_.constFind(m.key()); later != file_.constEnd())
            errors << QStringLiteral("Fila %1, Código %2: es el nivel superior de %3 %4 y debe "
                                     "ir antes")
                          .arg(later->first)
                          .arg(shown,
                               many ? QStringLiteral("las filas") : QStringLiteral("la fila"),
                               rows);
        else
            errors << QStringLiteral("Falta la cuenta Título %1, nivel superior de %2 %3")
                          .arg(shown,
                               many ? QStringLiteral("las filas") : QStringLiteral("la fila"),
                               rows);
    }
}

namespace {

// The view type the chart screen gives an account from the additional-data
// range that holds its code: "NN" for a range without a view, the view's
// type otherwise, "" outside every range.
class ViewTypes {
public:
    // Loads every additional-data range in order of its first code, with bounds trimmed and
    // upper-cased, and every view type by upper-cased view name. The hyphenated column names go
    // through the dialect's name().
    explicit ViewTypes(Connection& db) {
        const Dialect& d = db.dialect();
        db.forEachRow(QStringLiteral("SELECT %1, %2, Descripcion, Vista, PideVencimiento FROM "
                                     "TA_RANGOS_DATOS_ADIC ORDER BY %1")
                          .arg(d.name(QStringLiteral("CUENTA-DESDE")),
                               d.name(QStringLiteral("CUENTA-HASTA"))),
                      {}, [&](const Connection::Row& r) {
                          ranges_.push_back({r.text(0).trimmed().toUpper(),
                                             r.text(1).trimmed().toUpper(), r.text(2).trimmed(),
                                             r.text(3).trimmed(), r.value(4).toInt() != 0});
                      });
        db.forEachRow(QStringLiteral("SELECT NOMBRE, TipoVista FROM TA_VISTAS"), {},
                      [&](const Connection::Row& r) {
                          const QString name = r.text(0).trimmed().toUpper();
                          // When two views share a name, the first row read is kept.
                          if (!views_.contains(name))
                              views_.insert(name, r.text(1).trimmed());
                      });
    }

    // The view type, and whether the range asks for a due date.
    QString of(const QString& code, bool& asksDueDate) const {
        // Bounds are compared as strings against the upper-cased code, and the first range in
        // start order that holds it wins. Range "11" to "119" holds "1105", because "110" sorts
        // before "119".
        const QString key = code.toUpper();
        asksDueDate = false;
        for (const Range& r : ranges_)
            if (r.from <= key && key <= r.to) {
                asksDueDate = r.asksDueDate;
                // A range with a description but no view gives "NN"; otherwise it gives the type
                // of the named view, or "" for a view that is not registered.
                if (!r.description.isEmpty() && r.view.isEmpty())
                    return QStringLiteral("NN");
                return views_.value(r.view.toUpper(), QStringLiteral(""));
            }
        // Outside every range: the type of a view registered under an empty name if there is one,
        // else "".
        return views_.value(QString(), QStringLiteral(""));
    }

private:
    struct Range {
        QString from, to, description, view;
        bool asksDueDate;
    };
    std::vector<Range> ranges_;
    QHash<QString, QString> views_;
};

} // namespace

// Answers the counts and the messages. Nothing is written unless every data row passes and the run
// is not a dry run, and all writes and their history share one transaction.
ImportReport Import(Connection& db, const QByteArray& file, const ImportOptions& options) {
    ImportReport report;
    // Every error is counted, but only the first MaxErrors messages are kept.
    auto fail = [&](const QString& message) {
        ++report.errorCount;
        if (report.errors.size() < ImportReport::MaxErrors)
            report.errors << message;
    };
    const CsvReader::Result csv = CsvReader::read(file, options.encoding);
    // A file that does not parse ends the import with that one message.
    if (!csv.error.isEmpty()) {
        fail(QStringLiteral("Fila %1: %2").arg(csv.errorRow).arg(csv.error));
        return report;
    }
    // A row of separators alone (a spreadsheet's formatted but empty row) is
    // no account.
    QList<CsvReader::Record> records;
    records.reserve(csv.records.size());
    // Blank rows are dropped, and the records kept still carry their row numbers in the file, so
    // every message points at the right line.
    for (const CsvReader::Record& r : csv.records)
        if (std::any_of(r.fields.begin(), r.fields.end(),
                        [](const QString& f) { return !f.trimmed().isEmpty(); }))
            records << r;
    if (records.isEmpty()) {
        fail(QStringLiteral("Fila 1: el archivo está vacío; la primera fila lleva los nombres "
                            "de las columnas (%1)")
                 .arg(Header().join(QStringLiteral(", "))));
        return report;
    }
    // One record left is the header alone.
    if (records.size() == 1) {
        fail(QStringLiteral("Fila 2: el archivo no tiene cuentas, sólo el encabezado"));
        return report;
    }

    // What the checks read and what they guard is one step: other writers of
    // the chart wait until this transaction ends (readers do not).
    Transaction transaction(db);
    // The locking statements come from the dialect and wait up to LockWaitMs. They run before the
    // chart is read, so the checks see what the writes will meet.
    for (const Dialect::Bound& b :
         db.dialect().lockTable(QStringLiteral("MA_CUENTAS"), QStringLiteral("CODIGO"), LockWaitMs))
        db.execute(b.sql, b.binds);
    QHash<QString, Stored> chart;
    // Without --actualizar only code and type are needed, for the existence and parent checks.
    if (options.update)
        db.forEachRow(QStringLiteral("SELECT CODIGO, TITULO, DESCRIPCION, dv, AJUSTE, INDICE, "
                                     "BLOQUEO, PideVencimiento, Bienes, LIBRO_IVA_COMPRAS, "
                                     "LIBRO_IVA_VENTAS, Dada_De_Baja FROM MA_CUENTAS"),
                      {}, [&](const Connection::Row& r) {
                          Stored s;
                          s.title = r.integer(1) != 0;
                          s.name = r.text(2);
                          s.checkDigit = r.integer(3);
                          s.adjustable = r.integer(4) != 0;
                          s.index = r.integer(5);
                          s.blocked = r.integer(6) != 0;
                          s.asksDueDate = r.integer(7) != 0;
                          s.fixedAssets = r.integer(8) != 0;
                          s.purchases = r.integer(9) != 0;
                          s.sales = r.integer(10) != 0;
                          s.dropped = r.integer(11) != 0;
                          // Trimmed and upper-cased, like the key RowChecker builds from each row.
                          chart.insert(r.text(0).trimmed().toUpper(), std::move(s));
                      });
    else
        db.forEachRow(QStringLiteral("SELECT CODIGO, TITULO FROM MA_CUENTAS"), {},
                      [&](const Connection::Row& r) {
                          Stored s;
                          s.title = r.integer(1) != 0;
                          chart.insert(r.text(0).trimmed().toUpper(), s);
                      });
    RowChecker checker(CompanyRules::Read(db), std::move(chart), options.update);
    QStringList messages;
    // Header errors stop the import before any row is checked.
    if (!checker.setHeader(records.first().fields, messages)) {
        for (const QString& m : messages)
            fail(m);
        return report;
    }
    std::vector<Account> accounts;
    accounts.reserve(size_t(records.size()));
    // Starts at 1 to skip the header. messages is cleared for each row, so only that row's
    // messages reach fail.
    for (qsizetype i = 1; i < records.size(); ++i) {
        messages.clear();
        Account account;
        if (checker.check(records.at(i), account, messages)) {
            accounts.push_back(std::move(account));
        } else {
            ++report.refused;
            for (const QString& m : messages)
                fail(m);
        }
    }
    messages.clear();
    // Run only after every row, since a parent may come after its children.
    checker.finish(messages);
    for (const QString& m : messages)
        fail(m);
    // Counted even when nothing is written, so a dry run reports what it would do.
    for (const Account& a : accounts)
        (!a.exists ? report.added : a.changed ? report.updated : report.unchanged)++;
    // A single error anywhere writes nothing; the return comes before commit.
    if (report.errorCount > 0 || options.dryRun)
        return report;

    // The view types are needed only for new accounts, so they are read only when writing.
    const ViewTypes views(db);
    const QDateTime now = QDateTime::currentDateTime();
    const QString insert = QStringLiteral(
        "INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, TITULO, dv, AJUSTE, INDICE, BLOQUEO, "
        "LIBRO_IVA_COMPRAS, LIBRO_IVA_VENTAS, Bienes, Dada_De_Baja, TipoVista, PideVencimiento, "
        "fechahora_grabacion) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // An update never changes the code, the type or whether it is dropped.
    const QString update =
        QStringLiteral("UPDATE MA_CUENTAS SET DESCRIPCION = ?, dv = ?, AJUSTE = ?, INDICE = ?, "
                       "BLOQUEO = ?, LIBRO_IVA_COMPRAS = ?, LIBRO_IVA_VENTAS = ?, Bienes = ?, "
                       "PideVencimiento = ?, fechahora_modificacion = ? WHERE %1 = ?")
            .arg(db.dialect().trim(QStringLiteral("CODIGO")));
    // The columns an update writes, as the history names them: only what
    // changed is recorded.
    static const QStringList updated = {
        QStringLiteral("DESCRIPCION"),      QStringLiteral("DV"),
        QStringLiteral("AJUSTE"),           QStringLiteral("INDICE"),
        QStringLiteral("BLOQUEO"),          QStringLiteral("LIBRO_IVA_COMPRAS"),
        QStringLiteral("LIBRO_IVA_VENTAS"), QStringLiteral("BIENES"),
        QStringLiteral("PIDEVENCIMIENTO")};
    HistoryBatch history(db);
    // The structure is read again only to format codes in the database's refusal messages.
    const AccountStructure structure = CompanyRules::Read(db).structure;
    // A refusal of the database is told by the row that caused it; the
    // driver's own text follows.
    auto refused = [&](const Account& a, const DataError& e) {
        const QString text = e.description();
        QString why;
        // Checked in order: a missing referenced row, then a unique violation by its wording or by
        // 23505, PostgreSQL's SQLSTATE for it, then any other constraint.
        if (e.number() == DataError::RowReferenced)
            why = QStringLiteral("una fila a la que se refiere no está");
        else if (text.contains(QLatin1String("unique"), Qt::CaseInsensitive) ||
                 text.contains(QLatin1String("duplicate"), Qt::CaseInsensitive) ||
                 text.contains(QLatin1String("duplicad"), Qt::CaseInsensitive) ||
                 text.contains(QLatin1String("23505")))
            why = QStringLiteral("repite un valor que la tabla no admite repetido, como el "
                                 "código");
        else if (text.contains(QLatin1String("constraint"), Qt::CaseInsensitive))
            why = QStringLiteral("no cumple una restricción de la tabla");
        else
            why = QStringLiteral("falló la grabación");
        // The thrown error keeps the driver's number; throwing leaves before commit, so nothing of
        // the import is committed.
        return DataError(e.number(),
                         QStringLiteral("Fila %1, Código %2: la base de datos no aceptó la cuenta "
                                        "(%3): %4")
                             .arg(a.row)
                             .arg(FormatCode(a.code, structure), why, text));
    };
    for (const Account& a : accounts) {
        if (a.exists) {
            // An unchanged account is neither written nor recorded in the history.
            if (!a.changed)
                continue;
            const Stored& s = a.stored;
            // The due-date mark from the file when its column was given, otherwise the stored one.
            const bool asks = a.dueDateGiven ? a.asksDueDate : s.asksDueDate;
            // The order must match the UPDATE's placeholders and the updated names, position by
            // position.
            const QVariantList values = {a.name,       a.checkDigit,       int(a.adjustable),
                                         a.index,      int(a.blocked),     int(a.purchases),
                                         int(a.sales), int(a.fixedAssets), int(asks)};
            const QVariantList was = {s.name,       s.checkDigit,       int(s.adjustable),
                                      s.index,      int(s.blocked),     int(s.purchases),
                                      int(s.sales), int(s.fixedAssets), int(s.asksDueDate)};
            // The chart is locked: a row gone meanwhile is a fault, never a change.
            int rows = 0;
            try {
                // The nine values plus the time and the code fill the ten placeholders; rows
                // counts the matched records.
                rows = db.execute(update, values + QVariantList{now, a.code});
            } catch (const DataError& e) {
                throw refused(a, e);
            }
            if (rows != 1) {
                fail(QStringLiteral("Fila %1, Código %2: la cuenta no se encontró al grabarla; "
                                    "no se grabó nada")
                         .arg(a.row)
                         .arg(FormatCode(a.code, structure)));
                ++report.refused;
                // The counts are reset, since nothing will be committed.
                report.added = report.updated = report.unchanged = 0;
                return report;
            }
            // Built from the parallel lists updated, was and values, so each column name pairs its
            // old value with its new one.
            QVariantMap before, after;
            for (int i = 0; i < updated.size(); ++i) {
                before.insert(updated[i], was[i]);
                after.insert(updated[i], values[i]);
            }
            history.accountWritten(a.code, before, after);
        } else {
            // A new account takes its view type and due-date mark from its range; a due-date
            // column in the file overrides the range.
            bool rangeAsks = false;
            const QString viewType = views.of(a.code, rangeAsks);
            const int asks = (a.dueDateGiven ? a.asksDueDate : rangeAsks) ? 1 : 0;
            // The order matches the INSERT's columns and the inserted names; the time is appended
            // for fechahora_grabacion.
            const QVariantList values = {a.code,
                                         a.name,
                                         int(a.title),
                                         a.checkDigit,
                                         int(a.adjustable),
                                         a.index,
                                         int(a.blocked),
                                         int(a.purchases),
                                         int(a.sales),
                                         int(a.fixedAssets),
                                         int(a.dropped),
                                         viewType,
                                         asks};
            try {
                db.execute(insert, values + QVariantList{now});
            } catch (const DataError& e) {
                throw refused(a, e);
            }
            static const QStringList inserted = {
                QStringLiteral("CODIGO"),           QStringLiteral("DESCRIPCION"),
                QStringLiteral("TITULO"),           QStringLiteral("DV"),
                QStringLiteral("AJUSTE"),           QStringLiteral("INDICE"),
                QStringLiteral("BLOQUEO"),          QStringLiteral("LIBRO_IVA_COMPRAS"),
                QStringLiteral("LIBRO_IVA_VENTAS"), QStringLiteral("BIENES"),
                QStringLiteral("DADA_DE_BAJA"),     QStringLiteral("TIPOVISTA"),
                QStringLiteral("PIDEVENCIMIENTO")};
            QVariantMap after;
            for (int i = 0; i < inserted.size(); ++i)
                after.insert(inserted[i], values[i]);
            history.accountWritten(a.code, {}, after);
        }
    }
    // The history goes into the same transaction, written before the commit that makes the
    // accounts and their history visible together.
    history.write();
    transaction.commit();
    report.written = true;
    return report;
}

} // namespace ChartFile
