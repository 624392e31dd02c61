#pragma once

#include "chartreport.h"

#include <QDataStream>
#include <QString>
#include <QTemporaryFile>
#include <functional>

// The lines of the printed chart, kept in a temporary file between their
// reading and their drawing, so that a chart of any size is laid out without
// holding it in memory. Lines are added in the order the database gives them;
// when that is not code order (a collation of its own, codes trimmed otherwise
// than here), they are put in code order once, in memory: the only case in
// which the whole chart is held.
class ChartLineFile {
public:
    // Throws std::runtime_error when the temporary file cannot be made.
    ChartLineFile();

    // Throws std::runtime_error when the file cannot be written (disk full).
    void append(const ChartLine& line);
    // Ends the adding: the lines are in code order from here on.
    void finish();

    qsizetype size() const { return count_; }
    // Hands fn each line in code order; throws std::runtime_error when the
    // file cannot be read back.
    void forEach(const std::function<void(const ChartLine&)>& fn);

private:
    [[noreturn]] void fail(const char* what) const;
    void check(const QDataStream& stream, const char* what) const;

    QTemporaryFile file_;
    QDataStream stream_;
    qsizetype count_ = 0;
    QString lastCode_;
    bool inOrder_ = true;
    bool finished_ = false;
};
