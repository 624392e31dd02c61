/*
 * Keeps chart lines in a temporary file as little-endian QDataStream records (code, description,
 * check digit, index and one flag byte), counting them and noting whether their codes came in
 * ascending order. finish flushes the file and, only when some code came below the one before,
 * reads every line back, stable-sorts them by code in memory and rewrites the file. forEach
 * rewinds the file and reads count_ records with a stream of its own. Any file or stream failure
 * leaves as std::runtime_error through fail.
 */
#include "chartlinefile.h"

#include <QDir>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// One byte of flags per line: title, blocked, fixed asset and the VAT book.
enum : quint8 { Title = 1, Blocked = 2, FixedAsset = 4, BookShift = 3 };

void Write(QDataStream& out, const ChartLine& line) {
    // Example: a title line, blocked, with book value 1 gives 1 | 2 | (1 << 3) = 11; Read masks
    // the low three bits and shifts the rest back.
    const quint8 flags = quint8((line.title ? Title : 0) | (line.blocked ? Blocked : 0) |
                                (line.fixedAsset ? FixedAsset : 0) | (int(line.book) << BookShift));
    out << line.code << line.description << qint32(line.checkDigit) << qint32(line.index) << flags;
}

void Read(QDataStream& in, ChartLine& line) {
    qint32 checkDigit = 0, index = 0;
    quint8 flags = 0;
    in >> line.code >> line.description >> checkDigit >> index >> flags;
    line.checkDigit = checkDigit;
    line.index = index;
    line.title = flags & Title;
    line.blocked = flags & Blocked;
    line.fixedAsset = flags & FixedAsset;
    line.book = ChartLine::VatBook(flags >> BookShift);
}

} // namespace

ChartLineFile::ChartLineFile()
    : file_(QDir::temp().filePath(QStringLiteral("kt410r-lineas-XXXXXX"))) {
    if (!file_.open())
        throw std::runtime_error(
            QStringLiteral("no se pudo crear el archivo temporal del reporte en %1: %2")
                .arg(QDir::toNativeSeparators(QDir::tempPath()), file_.errorString())
                .toStdString());
    stream_.setDevice(&file_);
    // The machine's own order: strings go as they are held.
    stream_.setByteOrder(QDataStream::LittleEndian);
}

void ChartLineFile::fail(const char* what) const {
    throw std::runtime_error(QStringLiteral("no se pudo %1 el archivo temporal del reporte: %2")
                                 .arg(QLatin1String(what), file_.errorString())
                                 .toStdString());
}

void ChartLineFile::check(const QDataStream& stream, const char* what) const {
    if (stream.status() != QDataStream::Ok)
        fail(what);
}

void ChartLineFile::append(const ChartLine& line) {
    Write(stream_, line);
    check(stream_, "escribir");
    // The first line has no predecessor to compare with; one code below the last is enough to
    // force the sort in finish.
    if (inOrder_ && count_ > 0 && line.code < lastCode_)
        inOrder_ = false;
    lastCode_ = line.code;
    ++count_;
}

void ChartLineFile::finish() {
    // A second call does nothing, so the file is never sorted or rewritten twice.
    if (finished_)
        return;
    finished_ = true;
    if (!file_.flush())
        fail("escribir");
    if (inOrder_)
        return;
    std::vector<ChartLine> lines;
    lines.reserve(size_t(count_));
    forEach([&](const ChartLine& line) { lines.push_back(line); });
    // Stable: lines of equal codes keep the database's order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const ChartLine& a, const ChartLine& b) { return a.code < b.code; });
    // Truncating first keeps no old bytes past the rewritten lines; resetStatus lets the check
    // below see only this rewrite's errors.
    if (!file_.seek(0) || !file_.resize(0))
        fail("escribir");
    stream_.resetStatus();
    for (const ChartLine& line : lines)
        Write(stream_, line);
    check(stream_, "escribir");
    if (!file_.flush())
        fail("escribir");
    inOrder_ = true;
}

void ChartLineFile::forEach(const std::function<void(const ChartLine&)>& fn) {
    if (!file_.flush() || !file_.seek(0))
        fail("leer");
    QDataStream in(&file_);
    in.setByteOrder(QDataStream::LittleEndian);
    ChartLine line;
    // Exactly count_ records are read, so the loop stops at the last line appended.
    for (qsizetype i = 0; i < count_; ++i) {
        Read(in, line);
        check(in, "leer");
        fn(line);
    }
}
