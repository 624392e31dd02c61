#pragma once

// What the benchmark programs share: the process's peak memory, the codes
// of a generated chart and its structure's parameters.

#include "connection.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

// The PostgreSQL server KT410_TEST_PG names ("HOST:PORT:USER:PASSWORD"), or nothing.
inline bool PostgresServer(ConnectionValues& server) {
    const QString named = qEnvironmentVariable("KT410_TEST_PG").trimmed();
    const QStringList parts = named.split(u':');
    if (named.isEmpty() || parts.size() < 3)
        return false;
    server.server = QStringLiteral("pg:%1:%2").arg(parts.at(0), parts.at(1));
    server.user = parts.at(2);
    server.password = parts.mid(3).join(u':');
    return true;
}

// A figure of the process's own memory from /proc/self/status, in kB: its
// peak resident memory (VmHWM; getrusage's would start from the parent's
// size at the fork) or its resident memory now (VmRSS).
inline long StatusKb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    return 0;
}
inline long PeakKb() {
    return StatusKb("VmHWM:");
}
inline long ResidentKb() {
    return StatusKb("VmRSS:");
}

struct GeneratedAccount {
    QString code;
    bool title; // levels 1 to 5; level 6 is postable
};

// Exactly count accounts (fewer only when the shape holds fewer) in code
// order, depth first: each level as wide as widths says, with children(level)
// accounts under each account of the level above (level 0: the chapters).
inline std::vector<GeneratedAccount> GenerateCodes(int count, const std::array<int, 6>& widths,
                                                   const std::function<int(int level)>& children) {
    std::vector<GeneratedAccount> rows;
    rows.reserve(size_t(count));
    std::function<void(const QString&, int)> walk = [&](const QString& prefix, int level) {
        const int n = children(level);
        for (int i = 1; i <= n && int(rows.size()) < count; ++i) {
            const QString code =
                prefix + QStringLiteral("%1").arg(i, widths[size_t(level)], 10, QLatin1Char('0'));
            rows.push_back({code, level < 5});
            if (level < 5)
                walk(code, level + 1);
        }
    };
    walk(QString(), 0);
    return rows;
}

// The fan-out of a chart of count accounts over six levels: nine chapters
// of nine sub-chapters each, and below them the same number g of children at
// every level, the smallest g that reaches the count (GenerateCodes with it
// stops at exactly count).
inline int FanOut(int count) {
    for (int g = 1; g < 99; ++g) {
        double total = 9 + 81, below = 81;
        for (int level = 3; level <= 6; ++level)
            total += (below *= g);
        if (total >= count)
            return g;
    }
    return 99;
}

// Stores the digits of each of the six levels as the company's parameters.
inline void WriteLevelWidths(Connection& db, const std::array<int, 6>& widths) {
    const char* names[] = {"Digitos_Capitulo", "Digitos_SubCapitulo", "Digitos_Rubro",
                           "Digitos_SubRubro", "Digitos_Cuenta",      "Digitos_SubCuenta"};
    for (size_t k = 0; k < widths.size(); ++k)
        db.execute(QStringLiteral("INSERT INTO TA_PARAMETROS (NOMBRE, VALOR) VALUES (?, ?)"),
                   {QString::fromLatin1(names[k]), QString::number(widths[k])});
}
