#pragma once

#include "dialect.h"

#include <memory>

// A dialect object of its own for a connection.
std::unique_ptr<Dialect> makeDialect(DbKind kind);
