/*
 * An error whose what() reads "number: description", built once in UTF-8, so its pointer stays
 * valid.
 */
#include "dataerror.h"

#include <utility>

DataError::DataError(int number, QString description)
    : number_(number), description_(std::move(description)),
      utf8_(QStringLiteral("%1: %2").arg(number_).arg(description_).toUtf8()) {}
